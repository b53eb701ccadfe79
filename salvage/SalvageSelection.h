// Which found files a selection in the results list stands for. The list
// shows three kinds of rows, told apart by their cells: a file row carries
// the file's store index in its Index cell; a range row has an empty Index
// cell and "first-last" (ordinals among the files of its format, from 1) in
// its Count cell; a group row has neither and stands for every file of the
// format named in its Description cell. Format names match without regard
// to letter case.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace salvage {

struct ListRowCells {
  std::string index;        // the Index cell
  std::string description;  // the Description cell: a format name on group and range rows
  std::string count;        // the Count cell
};

// The store indices of the files the rows stand for, ascending, each once.
// `types` is the store's format names in store order. An Index cell that
// names no stored file (a row left from before the store changed) selects
// nothing.
std::vector<size_t> SelectedStoreIndices(const std::vector<ListRowCells>& rows,
                                         const std::vector<std::string>& types);

}  // namespace salvage
