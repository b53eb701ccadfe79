// Which stored files the selected rows of the results list stand for.
#include <gtest/gtest.h>

#include "salvage/SalvageSelection.h"

using salvage::ListRowCells;
using salvage::SelectedStoreIndices;

namespace {

// 250 JPEG files with a PDF after every fifth, in store order.
std::vector<std::string> mixedStore() {
  // Builds 300 type names: the JPEG entries alternate between upper and lower case so
  // case-insensitive matching is exercised, and each fifth JPEG is followed by a PDF, so i = 4
  // fills index 4 and the first PDF lands at index 5.
  std::vector<std::string> types;
  for (int i = 0; i < 250; ++i) {
    types.push_back(i % 2 ? "jpeg" : "JPEG");
    if (i % 5 == 4) types.push_back("PDF");
  }
  return types;
}

// The store index of the n-th (from 1) file of `type`.
size_t nth(const std::vector<std::string>& types, const std::string& type, size_t n) {
  // Counts case-insensitive matches down from n and returns the index of the n-th one; when fewer
  // than n exist it returns types.size(), an index no file has.
  for (size_t i = 0; i < types.size(); ++i)
    if (strcasecmp(types[i].c_str(), type.c_str()) == 0 && --n == 0) return i;
  return types.size();
}

}  // namespace

TEST(ExploreSalvageSelection, RowsStandForTheirFiles) {
  const std::vector<std::string> types = mixedStore();
  struct Case {
    const char* name;
    std::vector<ListRowCells> rows;
    size_t count;
    std::vector<size_t> included;
  };
  // A file row selects by its first cell alone: index 7 is a JPEG although the row is named
  // File.pdf. The range 40-100 over 50 PDFs yields PDFs 40 to 50, eleven files, and the rows 1-100
  // and 51-150 plus JPEG 3 yield 150.
  const Case cases[] = {
      {"a group row of 250 files, any letter case",
       {{"", "Jpeg", "250"}},
       250,
       {nth(types, "JPEG", 1), nth(types, "JPEG", 250)}},
      {"a range row 101-200",
       {{"", "JPEG", "101-200"}},
       100,
       {nth(types, "JPEG", 101), nth(types, "JPEG", 200)}},
      {"a file row", {{"7", "File.pdf", ""}}, 1, {7}},
      {"overlapping rows select a file once",
       {{"", "JPEG", "1-100"},
        {"", "JPEG", "51-150"},
        {std::to_string(nth(types, "JPEG", 3)), "File.jpg", ""}},
       150,
       {nth(types, "JPEG", 150)}},
      {"a range reaching past the last file", {{"", "PDF", "40-100"}}, 11, {nth(types, "PDF", 50)}},
      {"a stale index and a malformed range select nothing",
       {{"99999", "File.jpg", ""}, {"", "JPEG", "5-x"}},
       0,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<size_t> selected = SelectedStoreIndices(c.rows, types);
    EXPECT_EQ(selected.size(), c.count);
    // The result must be ascending, which the binary_search checks below depend on.
    EXPECT_TRUE(std::is_sorted(selected.begin(), selected.end()));
    for (size_t index : c.included)
      EXPECT_TRUE(std::binary_search(selected.begin(), selected.end(), index)) << index;
  }
}
