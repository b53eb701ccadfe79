/*
 * Keeps the found files in one vector ordered by start, each entry holding numbers into a shared
 * pool of names, and answers positions and per-format groups from it. Add checks for a duplicate,
 * finds or makes the file's group, gives the file the next serial and puts it in its place.
 * Between BeginBulk and EndBulk it appends instead, and EndBulk sorts the entries and each group's
 * serial list once. IndexOf turns a serial back into a current index through startOfSerial_, so
 * group lists and outside references hold serials rather than indexes. Reset empties everything
 * and raises the generation, so older references find nothing.
 */
#include "explore/FoundFileStore.h"

#include <algorithm>

#include "base/Text.h"
#include "plugins/halvicktypes/HalvickTypesFormat.h"
#include "shared/LanguageStrings.h"

namespace explore {

FoundFileStore::AddResult FoundFileStore::Add(FoundFile file) {
  AddResult result;
  // Made safe before the duplicate check, so the safe form is both compared and stored; an
  // extension with nothing left becomes "none".
  file.type = SafeNameComponent(file.type, "");
  file.extension = SafeNameComponent(file.extension, kNoExtension);
  const uint64_t start = file.start;

  // After every file that starts at or before it; a duplicate has the same start.
  const size_t after = firstAfter(start, bulk_ ? bulk_->sortedFiles : size());
  size_t equalFrom = after;
  while (equalFrom > 0 && files_[equalFrom - 1].start == start) --equalFrom;
  result.duplicate = isDuplicate(equalFrom, after, file);
  if (bulk_ && !result.duplicate) {
    const auto [first, last] = bulk_->appendedByStart.equal_range(start);
    for (auto at = first; at != last && !result.duplicate; ++at)
      result.duplicate = isDuplicate(at->second, at->second + 1, file);
  }
  // A duplicate takes no serial and no group count, and index and group keep their defaults.
  if (result.duplicate) return result;

  const std::optional<size_t> known = GroupNamed(file.type);
  // A new group takes the next number and its lowercased name goes into the map, so names that
  // differ only in letter case join it later.
  const size_t group = known ? *known : groups_.size();
  if (!known) {
    groupByFoldedName_.emplace(tovrin::Lowercase(file.type), group);
    groups_.push_back({file.type, 0});
    groupSerials_.emplace_back();
  }
  ++groups_[group].count;

  // Serials count only the files kept, so a bulk's appended files have consecutive serials from
  // firstSerial, which IndexOf relies on.
  const auto serial = static_cast<uint32_t>(startOfSerial_.size());
  startOfSerial_.push_back(start);
  std::vector<uint64_t>& members = groupSerials_[group];
  // Outside bulk the file goes after every equal start, keeping arrival order among them. In bulk
  // it goes at the end, so the index recorded in appendedByStart stays right until EndBulk.
  const size_t index = bulk_ ? size() : after;
  if (bulk_) {
    bulk_->appendedByStart.emplace(start, index);
    members.push_back(serial);
  } else {
    // After the group's files that start at or before it, as in the store.
    const auto place = std::upper_bound(
        members.begin(), members.end(), start,
        [this](uint64_t value, uint64_t member) { return value < startOfSerial_[member]; });
    members.insert(place, serial);
  }
  const Entry entry{start,
                    file.length,
                    serial,
                    nameId(std::move(file.extension)),
                    nameId(std::move(file.type)),
                    nameId(std::move(file.source))};
  files_.insert(files_.begin() + static_cast<std::ptrdiff_t>(index), entry);

  result.index = index;
  result.group = group;
  result.newGroup = !known;
  return result;
}

size_t FoundFileStore::firstAfter(uint64_t start, size_t sortedEnd) const {
  const auto end = files_.begin() + static_cast<std::ptrdiff_t>(sortedEnd);
  return static_cast<size_t>(
      std::upper_bound(files_.begin(), end, start,
                       [](uint64_t value, const Entry& file) { return value < file.start; }) -
      files_.begin());
}

bool FoundFileStore::isDuplicate(size_t from, size_t to, const FoundFile& file) const {
  for (size_t i = from; i < to; ++i)
    if (files_[i].start == file.start && tovrin::eqNoCase(TypeAt(i), file.type) &&
        tovrin::eqNoCase(SourceAt(i), file.source))
      return true;
  return false;
}

FoundFileStore::NameId FoundFileStore::nameId(std::string&& name) {
  // try_emplace copies name as the key before name is moved into names_; extensions, types and
  // sources all share this one pool.
  const auto [at, added] = idOfName_.try_emplace(name, static_cast<NameId>(names_.size()));
  if (added) names_.push_back(std::move(name));
  return at->second;
}

void FoundFileStore::BeginBulk() {
  // A second BeginBulk keeps the first one's boundary.
  if (!bulk_) bulk_ = Bulk{size(), startOfSerial_.size(), {}};
}

void FoundFileStore::EndBulk() {
  if (!bulk_) return;
  const bool appended = bulk_->sortedFiles < size();
  bulk_.reset();
  // With nothing appended, the start order still holds and no sort is needed.
  if (!appended) return;
  // Equal starts keep the order they came in: the earlier files stand first.
  std::stable_sort(files_.begin(), files_.end(),
                   [](const Entry& a, const Entry& b) { return a.start < b.start; });
  // Stable sorting by start keeps equal starts in serial order, which matches their order in the
  // store.
  for (std::vector<uint64_t>& members : groupSerials_)
    std::stable_sort(members.begin(), members.end(), [this](uint64_t a, uint64_t b) {
      return startOfSerial_[a] < startOfSerial_[b];
    });
}

void FoundFileStore::Reset() {
  names_.clear();
  idOfName_.clear();
  files_.clear();
  startOfSerial_.clear();
  groups_.clear();
  groupSerials_.clear();
  groupByFoldedName_.clear();
  // A store reset during bulk stays in bulk, with its boundary and first serial back at zero.
  if (bulk_) bulk_ = Bulk{};
  ++generation_;
}

std::optional<size_t> FoundFileStore::IndexOf(const FoundFileRef& ref) const {
  if (ref.generation != generation_ || ref.serial >= startOfSerial_.size()) return std::nullopt;
  // Appended in bulk: in the order they came, after the sorted files.
  if (bulk_ && ref.serial >= bulk_->firstSerial)
    return bulk_->sortedFiles + static_cast<size_t>(ref.serial - bulk_->firstSerial);
  const uint64_t start = startOfSerial_[ref.serial];
  const size_t sortedEnd = bulk_ ? bulk_->sortedFiles : size();
  // Otherwise the lower bound finds the first equal start, and the walk matches the serial among
  // the ties.
  const auto first = std::lower_bound(
      files_.begin(), files_.begin() + static_cast<std::ptrdiff_t>(sortedEnd), start,
      [](const Entry& file, uint64_t value) { return file.start < value; });
  for (auto index = static_cast<size_t>(first - files_.begin());
       index < sortedEnd && files_[index].start == start; ++index)
    if (files_[index].serial == ref.serial) return index;
  return std::nullopt;
}

std::optional<size_t> FoundFileStore::GroupNamed(std::string_view type) const {
  // Scans report runs of one format: the last group asked for comes first.
  if (lastGroup_ < groups_.size() && tovrin::eqNoCase(groups_[lastGroup_].name, type))
    return lastGroup_;
  const auto found = groupByFoldedName_.find(tovrin::Lowercase(type));
  if (found == groupByFoldedName_.end()) return std::nullopt;
  lastGroup_ = found->second;
  return found->second;
}

std::vector<size_t> FoundFileStore::FilesOfGroup(size_t group, size_t first, size_t last) const {
  std::vector<size_t> files;
  if (group >= groupSerials_.size()) return files;
  const std::vector<uint64_t>& members = groupSerials_[group];
  // An ordinal of 0 counts as 1, a last beyond the group's size stops at its end, and serials that
  // IndexOf does not find are skipped.
  for (size_t ordinal = std::max<size_t>(first, 1); ordinal <= last && ordinal <= members.size();
       ++ordinal)
    if (const std::optional<size_t> index = IndexOf({generation_, members[ordinal - 1]}))
      files.push_back(*index);
  return files;
}

FoundFile FoundFileStore::FileAt(size_t index) const {
  return {ExtensionAt(index), TypeAt(index), StartAt(index), LengthAt(index), SourceAt(index)};
}

std::string SafeNameComponent(std::string_view text, std::string_view whenEmpty) {
  std::string safe = halvicktypes::SafeFormatName(text);
  return safe.empty() ? std::string(whenEmpty) : safe;
}

std::string FoundFileName(std::string_view stem, std::string_view extension) {
  std::string name(stem);
  const std::string safe = SafeNameComponent(extension, FoundFileStore::kNoExtension);
  // An empty extension becomes "none" above and so adds no suffix.
  if (!tovrin::eqNoCase(safe, FoundFileStore::kNoExtension)) name += "." + safe;
  return name;
}

std::string FileLabel(std::string_view extension) {
  return FoundFileName(gVarnholtLanguageStrings::kCaption_FileResult(), extension);
}

}  // namespace explore
