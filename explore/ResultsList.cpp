/*
 * Shows the FoundFileStore's groups in a hierarchical five-column list box. Each row carries a
 * GroupTag, RangeTag or FileTag tying it back to the store. Lookups of kind, files and sort values
 * go through that tag rather than the row number, since rows move on expansion, collapse and
 * sorting. Group rows are added as files arrive. Their children are built only when the list box
 * calls ExpandRow, with large groups split into range rows. groupRows_ caches each group's row and
 * is rebuilt whenever it goes stale.
 */
#include "explore/ResultsList.h"

#include <algorithm>
#include <any>
#include <cstdint>

#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace explore {

namespace L = gVarnholtLanguageStrings;

namespace {

// The number at the start of a cell: "101-200" is 101, an empty cell 0.
uint64_t cellNumber(const std::string& text) {
  // Reads digits up to the first non-digit: "101-200" gives 101.
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

ResultsList::ResultsList(fw::ListBox& list, FoundFileStore& store) : list_(list), store_(store) {}

// The callbacks capture this, so the ResultsList must outlive the list box's use of them.
void ResultsList::Configure() {
  list_.SetColumnCount(5);
  list_.SetColumnWidths("40%,20%,10%,15%,15%");
  const std::string headings[] = {L::kCaption_Description(), L::kCaption_Size(),
                                  L::kCaption_Index(), L::kCaption_Count(), L::kCaption_Offset()};
  for (int column = 0; column < 5; ++column) list_.SetHeading(column, headings[column]);
  list_.SetHasHeading(true);
  list_.SetHierarchical(true);
  list_.SetMultipleSelection(true);
  list_.ExpandRow = [this](int row) { ExpandRow(row); };
  list_.CompareRows = [this](int row1, int row2, int column, int& result) {
    return CompareRows(row1, row2, column, result);
  };
}

int ResultsList::groupRow(size_t group) {
  auto isGroupRow = [this, group](int row) {
    if (row < 0 || row >= list_.ListCount()) return false;
    const auto* tag = std::any_cast<GroupTag>(&list_.RowTag(row));
    return tag && tag->group == group;
  };
  // The cached row is trusted only while it still carries this group's tag.
  if (group < groupRows_.size() && isGroupRow(groupRows_[group])) return groupRows_[group];
  // Rows moved (an expansion, a collapse, a sort): look the group rows up again.
  groupRows_.assign(store_.groups().size(), -1);
  // Rescans every row. Tags naming a group beyond the store's groups are ignored, and a group with
  // no row gives -1.
  for (int row = 0; row < list_.ListCount(); ++row) {
    if (const auto* tag = std::any_cast<GroupTag>(&list_.RowTag(row));
        tag && tag->group < groupRows_.size())
      groupRows_[tag->group] = row;
  }
  return group < groupRows_.size() ? groupRows_[group] : -1;
}

std::string ResultsList::countOf(size_t group) const {
  // group must index store_.groups().
  return gVarnholtGlobals1::Str_Num(static_cast<uint64_t>(store_.groups()[group].count));
}

void ResultsList::ShowGroupCounts() {
  for (size_t group = 0; group < store_.groups().size(); ++group)
    if (const int row = groupRow(group); row >= 0) list_.SetCell(row, kCount, countOf(group));
}

void ResultsList::FileAdded(const FoundFileStore::AddResult& added) {
  // A duplicate changes neither the counts nor the rows.
  if (added.duplicate) return;
  const FoundFileStore::Group& group = store_.groups()[added.group];
  const std::string count = countOf(added.group);
  const int row = added.newGroup ? -1 : groupRow(added.group);
  if (row >= 0) {
    list_.SetCell(row, kCount, count);
  } else {
    list_.AddFolder(group.name);
    const int newRow = list_.LastIndex();
    list_.SetCell(newRow, kCount, count);
    list_.SetCellAlignment(newRow, kCount, fw::CellAlignment::Right);
    list_.SetRowTag(newRow, GroupTag{added.group});
    if (groupRows_.size() <= added.group) groupRows_.resize(added.group + 1, -1);
    groupRows_[added.group] = newRow;
  }
  // A file stored before the end shifts the indexes of those after it. Adding at index 3 to a
  // store now holding 11 renumbers the shown rows of files 3 to 10.
  if (added.index + 1 < store_.size()) renumberFrom(added.index);
}

void ResultsList::renumberFrom(size_t index) {
  for (int row = 0; row < list_.ListCount(); ++row) {
    const auto* tag = std::any_cast<FileTag>(&list_.RowTag(row));
    if (!tag) continue;
    // Rows hold a reference to the file, not a position, so its current index is looked up. A file
    // the store no longer finds is left as shown.
    const std::optional<size_t> now = store_.IndexOf(tag->file);
    if (now && *now >= index)
      list_.SetCell(row, kIndex, gVarnholtGlobals1::Str_Num(static_cast<uint64_t>(*now)));
  }
}

void ResultsList::Clear() {
  list_.DeleteAllRows();
  // The cache is emptied with the rows, so the next groupRow rescans.
  groupRows_.clear();
}

ResultsList::RowKind ResultsList::KindOf(int row) const {
  const std::any& tag = list_.RowTag(row);
  if (std::any_cast<FileTag>(&tag)) return RowKind::File;
  if (std::any_cast<RangeTag>(&tag)) return RowKind::Range;
  // Any row without a file or range tag counts as a group row, including an untagged row.
  return RowKind::Group;
}

std::optional<size_t> ResultsList::FileIndexOfRow(int row) const {
  const auto* tag = std::any_cast<FileTag>(&list_.RowTag(row));
  if (!tag) return std::nullopt;
  return store_.IndexOf(tag->file);
}

std::vector<size_t> ResultsList::FilesOfRow(int row) const {
  const std::any& tag = list_.RowTag(row);
  if (const auto* file = std::any_cast<FileTag>(&tag)) {
    if (const std::optional<size_t> index = store_.IndexOf(file->file)) return {*index};
    return {};
  }
  if (const auto* range = std::any_cast<RangeTag>(&tag))
    return store_.FilesOfGroup(range->group, range->first, range->last);
  if (const auto* group = std::any_cast<GroupTag>(&tag))
    return store_.FilesOfGroup(group->group, 1, SIZE_MAX);
  return {};
}

void ResultsList::addFileRow(size_t index) {
  // File rows leave the count cell empty.
  list_.AddRow(
      {FileLabel(store_.ExtensionAt(index)),
       gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(store_.LengthAt(index))),
       gVarnholtGlobals1::Str_Num(static_cast<uint64_t>(index)), std::string(),
       gVarnholtGlobals1::Str_Num(store_.StartAt(index))});
  const int row = list_.LastIndex();
  list_.SetCellAlignment(row, kDescription, fw::CellAlignment::Right);
  list_.SetCellAlignment(row, kSize, fw::CellAlignment::Right);
  // The tag keeps the store's reference, so the row follows its file when indexes shift.
  list_.SetRowTag(row, FileTag{store_.RefAt(index)});
}

void ResultsList::ExpandRow(int row) {
  const std::any& tag = list_.RowTag(row);
  if (const auto* range = std::any_cast<RangeTag>(&tag)) {
    const RangeTag shown = *range;  // the tag's row moves as children come
    for (size_t index : store_.FilesOfGroup(shown.group, shown.first, shown.last))
      addFileRow(index);
    return;
  }
  const auto* groupTag = std::any_cast<GroupTag>(&tag);
  if (!groupTag) return;
  const size_t group = groupTag->group;
  const size_t count = store_.groups()[group].count;
  // Small groups show their files directly.
  if (count <= kRangeSize) {
    for (size_t index : store_.FilesOfGroup(group, 1, count)) addFileRow(index);
    return;
  }
  const std::string name = store_.groups()[group].name;
  // With a range size of 100 and 250 files, this adds ranges 1-100, 101-200 and 201-250.
  for (size_t first = 1; first <= count; first += kRangeSize) {
    const size_t last = std::min(first + kRangeSize - 1, count);
    list_.AddFolder(name);
    const int rangeRow = list_.LastIndex();
    list_.SetCell(rangeRow, kCount,
                  gVarnholtGlobals1::Str_Num(static_cast<uint64_t>(first)) + "-" +
                      gVarnholtGlobals1::Str_Num(static_cast<uint64_t>(last)));
    list_.SetRowTag(rangeRow, RangeTag{group, first, last});
  }
}

uint64_t ResultsList::sortValue(int row, int column) const {
  if (column == kSize) {
    // Group and range rows take the first stored file's length.
    const size_t index = FileIndexOfRow(row).value_or(0);
    // An empty store sorts every row as 0.
    return index < store_.size() ? store_.LengthAt(index) : 0;
  }
  // Other columns sort by the number at the start of the cell.
  return cellNumber(list_.Cell(row, column));
}

bool ResultsList::CompareRows(int row1, int row2, int column, int& result) const {
  // Returns false, leaving result untouched, for the description and index columns.
  if (column != kSize && column != kCount && column != kOffset) return false;
  const uint64_t value1 = sortValue(row1, column), value2 = sortValue(row2, column);
  result = value1 > value2 ? 1 : value1 < value2 ? -1 : 0;
  return true;
}

}  // namespace explore
