// The explore window's results list (ListBox1) over its found-file store: one
// group row per format with its file count, which expands into file rows or,
// for more than 100 files, into range rows of 100 files each.
//
// Every row is tagged with what it stands for (a group, a range of ordinals,
// or one file by its FoundFileRef), so a row leads to the right files even
// after files with smaller starts came in and moved the store's indexes.
// The Index cells on view are renumbered at such an insert as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/ListBox.h"
#include "explore/FoundFileStore.h"

namespace explore {

class ResultsList {
 public:
  static constexpr size_t kRangeSize = 100;
  enum Column { kDescription = 0, kSize = 1, kIndex = 2, kCount = 3, kOffset = 4 };
  enum class RowKind { Group, Range, File };

  ResultsList(fw::ListBox& list, FoundFileStore& store);

  // Columns, headings, widths and the list's events.
  void Configure();

  // After the store took a file: the group's count, or a new group row.
  void FileAdded(const FoundFileStore::AddResult& added);
  // Every group row's count, as the store holds it now.
  void ShowGroupCounts();
  // After the store put files appended in bulk into their places: the Index
  // cells on view show the files' new indexes.
  void StoreSorted() { renumberFrom(0); }
  void Clear();

  RowKind KindOf(int row) const;
  // The store index of a file row now; nothing for other rows.
  std::optional<size_t> FileIndexOfRow(int row) const;
  // The files a row stands for, in store order: a file row its file, a range
  // row its ordinals, a group row every file of its format.
  std::vector<size_t> FilesOfRow(int row) const;

  // The list's events.
  void ExpandRow(int row);
  bool CompareRows(int row1, int row2, int column, int& result) const;

 private:
  struct GroupTag {
    size_t group;
  };
  struct RangeTag {
    size_t group;
    size_t first;
    size_t last;
  };
  struct FileTag {
    FoundFileRef file;
  };

  int groupRow(size_t group);
  std::string countOf(size_t group) const;
  void addFileRow(size_t index);
  void renumberFrom(size_t index);
  uint64_t sortValue(int row, int column) const;

  fw::ListBox& list_;
  FoundFileStore& store_;
  std::vector<int> groupRows_;  // a cache: checked against the row's tag before use
};

}  // namespace explore
