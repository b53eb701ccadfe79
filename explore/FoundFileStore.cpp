#include "explore/FoundFileStore.h"

#include <algorithm>

#include "formats/halvicktypes/HalvickTypesFormat.h"
#include "base/Text.h"
#include "shared/LanguageStrings.h"

namespace explore {

namespace {

template <typename T>
void insertAt(std::vector<T>& array, size_t index, T value) {
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

}  // namespace

FoundFileStore::AddResult FoundFileStore::Add(FoundFile file) {
  AddResult result;
  file.type = halvicktypes::SafeFormatName(file.type);
  file.extension = halvicktypes::SafeFormatName(file.extension);
  if (file.extension.empty()) file.extension = kNoExtension;
  const uint64_t start = file.start;

  // After every file that starts at or before it; a duplicate has the same start.
  const size_t sorted = bulk_ ? bulk_->sortedFiles : size();
  const size_t after = static_cast<size_t>(
      std::upper_bound(array_start_.begin(),
                       array_start_.begin() + static_cast<std::ptrdiff_t>(sorted), start) -
      array_start_.begin());
  size_t equalFrom = after;
  while (equalFrom > 0 && array_start_[equalFrom - 1] == start) --equalFrom;
  if (isDuplicate(equalFrom, after, file)) {
    result.outcome = AddOutcome::Duplicate;
    return result;
  }
  if (bulk_) {
    const auto [first, last] = bulk_->appendedByStart.equal_range(start);
    for (auto at = first; at != last; ++at) {
      if (isDuplicate(at->second, at->second + 1, file)) {
        result.outcome = AddOutcome::Duplicate;
        return result;
      }
    }
  }

  const std::optional<size_t> known = GroupNamed(file.type);
  const size_t group = known ? *known : groups_.size();
  if (!known) {
    groupByFoldedName_.emplace(fw::Lowercase(file.type), group);
    groups_.push_back({file.type, 0});
    groupSerials_.emplace_back();
  }
  ++groups_[group].count;

  const uint64_t serial = startOfSerial_.size();
  startOfSerial_.push_back(start);
  std::vector<uint64_t>& members = groupSerials_[group];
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
  insertFile(index, std::move(file), serial);

  result.index = index;
  result.group = group;
  result.newGroup = !known;
  return result;
}

bool FoundFileStore::isDuplicate(size_t from, size_t to, const FoundFile& file) const {
  for (size_t i = from; i < to; ++i)
    if (array_start_[i] == file.start && fw::eqNoCase(TypeAt(i), file.type) &&
        fw::eqNoCase(SourceAt(i), file.source))
      return true;
  return false;
}

FoundFileStore::NameId FoundFileStore::nameId(std::string&& name) {
  const auto [at, added] = idOfName_.try_emplace(name, static_cast<NameId>(names_.size()));
  if (added) names_.push_back(std::move(name));
  return at->second;
}

void FoundFileStore::insertFile(size_t index, FoundFile file, uint64_t serial) {
  insertAt(array_extension_, index, nameId(std::move(file.extension)));
  insertAt(array_type_, index, nameId(std::move(file.type)));
  insertAt(array_start_, index, file.start);
  insertAt(array_length_, index, file.length);
  insertAt(array_source_, index, nameId(std::move(file.source)));
  insertAt(serial_, index, serial);
}

void FoundFileStore::BeginBulk() {
  if (!bulk_) bulk_ = Bulk{size(), startOfSerial_.size(), {}};
}

void FoundFileStore::EndBulk() {
  if (!bulk_) return;
  const bool appended = bulk_->sortedFiles < size();
  bulk_.reset();
  if (!appended) return;
  // Equal starts keep the order they came in: the earlier files stand first.
  std::vector<size_t> order(size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return array_start_[a] < array_start_[b]; });
  auto permute = [&order](auto& array) {
    std::remove_reference_t<decltype(array)> sorted;
    sorted.reserve(array.size());
    for (size_t from : order) sorted.push_back(std::move(array[from]));
    array = std::move(sorted);
  };
  permute(array_extension_);
  permute(array_type_);
  permute(array_start_);
  permute(array_length_);
  permute(array_source_);
  permute(serial_);
  for (std::vector<uint64_t>& members : groupSerials_)
    std::stable_sort(members.begin(), members.end(), [this](uint64_t a, uint64_t b) {
      return startOfSerial_[a] < startOfSerial_[b];
    });
}

void FoundFileStore::Reset() {
  names_.clear();
  idOfName_.clear();
  array_extension_.clear();
  array_type_.clear();
  array_start_.clear();
  array_length_.clear();
  array_source_.clear();
  serial_.clear();
  startOfSerial_.clear();
  groups_.clear();
  groupSerials_.clear();
  groupByFoldedName_.clear();
  if (bulk_) bulk_ = Bulk{};
  ++generation_;
}

std::optional<size_t> FoundFileStore::IndexOf(const FoundFileRef& ref) const {
  if (ref.generation != generation_ || ref.serial >= startOfSerial_.size()) return std::nullopt;
  // Appended in bulk: in the order they came, after the sorted files.
  if (bulk_ && ref.serial >= bulk_->firstSerial)
    return bulk_->sortedFiles + static_cast<size_t>(ref.serial - bulk_->firstSerial);
  const uint64_t start = startOfSerial_[ref.serial];
  const auto sortedEnd =
      array_start_.begin() + static_cast<std::ptrdiff_t>(bulk_ ? bulk_->sortedFiles : size());
  for (auto at = std::lower_bound(array_start_.begin(), sortedEnd, start);
       at != sortedEnd && *at == start; ++at) {
    const size_t index = static_cast<size_t>(at - array_start_.begin());
    if (serial_[index] == ref.serial) return index;
  }
  return std::nullopt;
}

std::optional<size_t> FoundFileStore::GroupNamed(std::string_view type) const {
  // Scans report runs of one format: the last group asked for comes first.
  if (lastGroup_ < groups_.size() && fw::eqNoCase(groups_[lastGroup_].name, type))
    return lastGroup_;
  const auto found = groupByFoldedName_.find(fw::Lowercase(type));
  if (found == groupByFoldedName_.end()) return std::nullopt;
  lastGroup_ = found->second;
  return found->second;
}

std::vector<size_t> FoundFileStore::FilesOfGroup(size_t group, size_t first, size_t last) const {
  std::vector<size_t> files;
  if (group >= groupSerials_.size()) return files;
  const std::vector<uint64_t>& members = groupSerials_[group];
  for (size_t ordinal = std::max<size_t>(first, 1); ordinal <= last && ordinal <= members.size();
       ++ordinal)
    if (const std::optional<size_t> index = IndexOf({generation_, members[ordinal - 1]}))
      files.push_back(*index);
  return files;
}

FoundFile FoundFileStore::FileAt(size_t index) const {
  return {ExtensionAt(index), TypeAt(index), array_start_[index], array_length_[index],
          SourceAt(index)};
}

std::string FoundFileName(std::string_view stem, std::string_view extension) {
  std::string name(stem);
  const std::string safe = halvicktypes::SafeFormatName(extension);
  if (!safe.empty() && !fw::eqNoCase(safe, FoundFileStore::kNoExtension)) name += "." + safe;
  return name;
}

std::string FileLabel(std::string_view extension) {
  return FoundFileName(gVarnholtLanguageStrings::kCaption_FileResult(), extension);
}

}  // namespace explore
