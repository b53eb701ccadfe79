/*
 * Turns list rows into store indices by marking a flag vector as large as the store, then
 * collecting the set flags in order, so rows that overlap still give each index once and the
 * result comes out ascending.
 */
#include "salvage/SalvageSelection.h"

#include <charconv>

#include "base/Text.h"

namespace salvage {

namespace {

// The whole text as a decimal number; nothing for anything else.
bool readNumber(std::string_view text, size_t& value) {
  // The text must be digits from start to end: "12" gives 12, while "12a" stops early, and a sign,
  // a space or an empty text fails.
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// Marks the files of `type` whose ordinal lies from `first` to `last`.
void selectOrdinals(const std::vector<std::string>& types, const std::string& type, size_t first,
                    size_t last, std::vector<bool>& selected) {
  // Counts only files of `type`, from 1. For types {jpg, png, JPG, jpg} with type "jpg", first 2
  // and last 3, indices 2 and 3 are marked; the loop stops once ordinal 3 is reached. A first of 0
  // acts like 1, and a first above last marks nothing.
  size_t ordinal = 0;
  for (size_t i = 0; i < types.size() && ordinal < last; ++i) {
    if (!fw::eqNoCase(types[i], type)) continue;
    ++ordinal;
    if (ordinal >= first) selected[i] = true;
  }
}

}  // namespace

std::vector<size_t> SelectedStoreIndices(const std::vector<ListRowCells>& rows,
                                         const std::vector<std::string>& types) {
  std::vector<bool> selected(types.size(), false);
  for (const ListRowCells& row : rows) {
    size_t index = 0;
    if (!row.index.empty()) {
      // A file row is settled by its Index cell alone; its Count cell is never read.
      if (readNumber(row.index, index) && index < types.size()) selected[index] = true;
      continue;
    }
    const size_t dash = row.count.find('-');
    if (dash == std::string::npos) {
      // The store size is a bound that no ordinal can pass, so every file of the format is marked.
      selectOrdinals(types, row.description, 1, types.size(), selected);
      continue;
    }
    // If either end fails to parse, as in "3-", the row selects nothing.
    size_t first = 0, last = 0;
    if (readNumber(std::string_view(row.count).substr(0, dash), first) &&
        readNumber(std::string_view(row.count).substr(dash + 1), last))
      selectOrdinals(types, row.description, first, last, selected);
  }
  std::vector<size_t> indices;
  for (size_t i = 0; i < selected.size(); ++i)
    if (selected[i]) indices.push_back(i);
  return indices;
}

}  // namespace salvage
