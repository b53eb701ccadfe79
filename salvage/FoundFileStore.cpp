/*
 * Keeps found files in parallel arrays sorted by start offset. Each file also gets a serial number
 * in order of arrival, and each format group has a running count. Add filters by enabled format,
 * cleans the names, rejects a file with the same start, type and source as one already kept, and
 * inserts the rest at their sorted place. A FoundFileRef pairs a generation with a serial, so
 * after Reset an old reference finds nothing. IndexOf turns a serial back into the file's current
 * position.
 */
#include "salvage/FoundFileStore.h"

#include <algorithm>

#include "formats/SalvageState.h"
#include "formats/halvicktypes/HalvickTypesFormat.h"
#include "base/Text.h"
#include "shared/LanguageStrings.h"

namespace salvage {

namespace {

// Inserting shifts every later element, so each insertion costs time linear in the size of the
// array.
template <typename T>
void insertAt(std::vector<T>& array, size_t index, T value) {
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

}  // namespace

FoundFileStore::AddResult FoundFileStore::Add(std::string_view extension, std::string_view type,
                                              uint64_t start, uint64_t length,
                                              std::string_view source) {
  AddResult result;
  if (!PellmarFunctions::Salvage_FormatEnabled(type)) {
    result.outcome = AddOutcome::FilteredOut;
    return result;
  }
  std::string safeType = halvicktypes::SafeFormatName(type);
  std::string safeExtension = halvicktypes::SafeFormatName(extension);
  // An empty extension is stored as kNoExtension, and FileLabel then adds no suffix.
  if (safeExtension.empty()) safeExtension = kNoExtension;

  // After every file that starts at or before it; a duplicate has the same start.
  const auto after = std::upper_bound(array_start_.begin(), array_start_.end(), start);
  // upper_bound puts a new file after any files with the same start, so files with equal starts
  // keep their arrival order. For example, with starts {10,20,20,30}, adding 20 gives index 3.
  const size_t index = static_cast<size_t>(after - array_start_.begin());
  // Walks back over only the equal starts. In the example it checks indexes 2 and 1 and stops at
  // 0, which holds 10.
  for (size_t i = index; i > 0 && array_start_[i - 1] == start; --i) {
    if (fw::eqNoCase(array_type_[i - 1], safeType) && fw::eqNoCase(array_source_[i - 1], source)) {
      result.outcome = AddOutcome::Duplicate;
      return result;
    }
  }

  const std::optional<size_t> known = GroupNamed(safeType);
  // A new group takes the next index. Its stored name keeps the first spelling, and it is looked
  // up by its lowercased form.
  const size_t group = known ? *known : groups_.size();
  if (!known) {
    groupByFoldedName_.emplace(fw::Lowercase(safeType), group);
    groups_.push_back({safeType, 0});
  }
  ++groups_[group].count;

  // The serial is the count of files added since Reset. startOfSerial_ is never reordered, so it
  // maps a serial back to its start.
  const uint64_t serial = startOfSerial_.size();
  startOfSerial_.push_back(start);
  insertAt(array_extension_, index, std::move(safeExtension));
  insertAt(array_type_, index, std::move(safeType));
  insertAt(array_start_, index, start);
  insertAt(array_length_, index, length);
  insertAt(array_source_, index, std::string(source));
  insertAt(serial_, index, serial);
  insertAt(groupOf_, index, static_cast<uint32_t>(group));

  result.index = index;
  result.group = group;
  result.newGroup = !known;
  return result;
}

void FoundFileStore::Reset() {
  array_extension_.clear();
  array_type_.clear();
  array_start_.clear();
  array_length_.clear();
  array_source_.clear();
  serial_.clear();
  groupOf_.clear();
  startOfSerial_.clear();
  groups_.clear();
  groupByFoldedName_.clear();
  // Raising the generation makes every reference handed out before this point resolve to nothing.
  ++generation_;
}

std::optional<size_t> FoundFileStore::IndexOf(const FoundFileRef& ref) const {
  if (ref.generation != generation_ || ref.serial >= startOfSerial_.size()) return std::nullopt;
  const uint64_t start = startOfSerial_[ref.serial];
  // Binary search finds the run of files with this start, and only that run is compared by serial.
  auto at = std::lower_bound(array_start_.begin(), array_start_.end(), start);
  for (; at != array_start_.end() && *at == start; ++at) {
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

// Ordinals are counted from 1 and both ends are included. For example, first=1 and last=3 gives
// the group's first three files in start order. The loop stops once it reaches last.
std::vector<size_t> FoundFileStore::FilesOfGroup(size_t group, size_t first, size_t last) const {
  std::vector<size_t> files;
  size_t ordinal = 0;
  for (size_t index = 0; index < groupOf_.size() && ordinal < last; ++index) {
    if (groupOf_[index] != group) continue;
    ++ordinal;
    if (ordinal >= first) files.push_back(index);
  }
  return files;
}

// The index must be below the store's size, because the arrays are indexed without a check.
StoredFile FoundFileStore::FileAt(size_t index) const {
  return {array_extension_[index], array_type_[index], array_start_[index], array_length_[index],
          array_source_[index]};
}

std::string FileLabel(std::string_view extension) {
  std::string label = gVarnholtLanguageStrings::kCaption_FileResult();
  // kNoExtension is matched ignoring case.
  if (!fw::eqNoCase(extension, FoundFileStore::kNoExtension)) label += "." + std::string(extension);
  return label;
}

}  // namespace salvage
