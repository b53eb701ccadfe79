// The found-file store and its results list: order, duplicates, safe names,
// group and range rows, the sort comparator and the rows' hold on
// their files when the store's indexes move.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "framework/ListBox.h"
#include "explore/FoundFileStore.h"
#include "explore/ResultsList.h"

using explore::FoundFileStore;
using explore::ResultsList;

namespace {

// Each test gets an empty store, a list box and a ResultsList bound to both. add() puts a file in
// the store and then passes the store's AddResult to the results list, so the list only hears of
// files the store has already placed.
class FoundFiles : public testing::Test {
 protected:
  void SetUp() override { results.Configure(); }

  // The defaults let a test name only the format and start. The FoundFile fields go in as
  // extension, type, start, length, source, matching the order used in add's body.
  FoundFileStore::AddResult add(const std::string& type, uint64_t start,
                                const std::string& source = "/dev/sdb2",
                                const std::string& extension = "jpg", uint64_t length = 100) {
    const FoundFileStore::AddResult added = store.Add({extension, type, start, length, source});
    results.FileAdded(added);
    return added;
  }
  // Reads the cells of every row currently in the list, top to bottom. A collapsed group adds only
  // its own row, and an expanded one also adds its children.
  std::vector<std::string> column(int c) const {
    std::vector<std::string> cells;
    for (int row = 0; row < list.ListCount(); ++row) cells.push_back(list.Cell(row, c));
    return cells;
  }

  FoundFileStore store;
  fw::ListBox list;
  // Members are initialized in declaration order, so `store` and `list` already exist when
  // `results` takes references to them.
  ResultsList results{list, store};
};

// The store keeps files sorted by start, and a file that ties on start goes after those already
// stored. Traced here: GIF 0, JPEG 100, JPEG 500 (stored first), PNG 500, JPEG 900.
TEST_F(FoundFiles, KeepsStartOrderAndArrivalOrderForEqualStarts) {
  add("JPEG", 500);
  add("JPEG", 100);
  add("PNG", 500);  // equal start, other format: after the stored one
  add("JPEG", 900);
  add("GIF", 0);
  std::vector<uint64_t> starts;
  std::vector<std::string> types;
  for (size_t index = 0; index < store.size(); ++index) {
    starts.push_back(store.StartAt(index));
    types.push_back(store.TypeAt(index));
  }
  EXPECT_EQ(starts, (std::vector<uint64_t>{0, 100, 500, 500, 900}));
  EXPECT_EQ(types, (std::vector<std::string>{"GIF", "JPEG", "JPEG", "PNG", "JPEG"}));
}

// Only the first file is stored up front. Each case is added to the store, and the non-duplicates
// stay there, so later cases are checked against them as well. None of the later cases repeat an
// earlier non-duplicate, so each expectation depends only on the first file.
TEST_F(FoundFiles, DuplicateRule) {
  add("JPEG", 100, "/dev/sdb2");
  const struct {
    const char* name;
    std::string type;
    uint64_t start;
    std::string source;
    std::string extension;
    bool duplicate;
  } cases[] = {
      {"same file", "JPEG", 100, "/dev/sdb2", "jpg", true},
      {"name in other case", "jpeg", 100, "/dev/sdb2", "jpg", true},
      {"source in other case", "JPEG", 100, "/DEV/SDB2", "jpg", true},
      {"other extension only", "JPEG", 100, "/dev/sdb2", "jpe", true},
      {"other source", "JPEG", 100, "/dev/sdc1", "jpg", false},
      {"other format", "PNG", 100, "/dev/sdb2", "png", false},
      {"other start", "JPEG", 101, "/dev/sdb2", "jpg", false},
  };
  for (const auto& c : cases) {
    const size_t before = store.size();
    EXPECT_EQ(store.Add({c.extension, c.type, c.start, 5, c.source}).duplicate, c.duplicate)
        << c.name;
    // The store must grow by exactly one for a new file and stay the same size for a duplicate,
    // besides reporting the flag.
    EXPECT_EQ(store.size(), before + (c.duplicate ? 0 : 1)) << c.name;
  }
}

// Slashes become '-'. A bare ".." becomes "--", while "../etc" keeps its dots and becomes
// "..-etc". An empty extension is stored as "none", which FileLabel and FoundFileName both leave
// off the name, in any case.
TEST_F(FoundFiles, NamesBecomeOneSafePathComponent) {
  add("../etc", 1, "/dev/sdb2", "a/b");
  add("..", 2, "/dev/sdb2", "");
  EXPECT_EQ(store.TypeAt(0), "..-etc");
  EXPECT_EQ(store.ExtensionAt(0), "a-b");
  EXPECT_EQ(store.TypeAt(1), "--");
  EXPECT_EQ(store.ExtensionAt(1), "none");
  EXPECT_EQ(explore::FileLabel("none"), "File");
  EXPECT_EQ(explore::FileLabel("jpg"), "File.jpg");
  // One rule names a found file wherever it goes: rows, copies and previews.
  const struct {
    std::string extension, name;
  } names[] = {{"jpg", "File3.jpg"}, {"NONE", "File3"}, {"", "File3"},
               {"a/b", "File3.a-b"}, {"..", "File3.--"}, {"x\nrm", "File3.x.rm"}};
  for (const auto& c : names)
    EXPECT_EQ(explore::FoundFileName("File3", c.extension), c.name) << c.extension;
}

// Formats are grouped without regard to case, so "jpeg" counts toward JPEG (Count 2), and the
// group keeps the spelling of its first file.
TEST_F(FoundFiles, GroupRowsCountTheirFormatAndKeepTheFirstSpelling) {
  add("JPEG", 1);
  add("PNG", 2);
  add("jpeg", 3);
  EXPECT_EQ(column(0), (std::vector<std::string>{"JPEG", "PNG"}));
  EXPECT_EQ(column(3), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(list.CellAlignmentOf(0, ResultsList::kCount), fw::CellAlignment::Right);
}

// A group of 100 files lists them directly, so its children's Count cells are 100 empty cells.
// Above 100 it splits into ranges of 100, with the remainder in the last range: 250 files give
// 1-100, 101-200 and 201-250.
TEST_F(FoundFiles, RangeRowsOfAHundredFiles) {
  const struct {
    size_t files;
    std::vector<std::string> counts;  // the children's Count cells; file rows have none
  } cases[] = {
      {100, std::vector<std::string>(100, "")},
      {101, {"1-100", "101-101"}},
      {250, {"1-100", "101-200", "201-250"}},
  };
  for (const auto& c : cases) {
    store.Reset();
    // Both the store and the list are emptied, so each case starts with a single group at row 0.
    results.Clear();
    for (size_t i = 0; i < c.files; ++i) add("JPEG", i * 10);
    list.SetExpanded(0, true);
    std::vector<std::string> children = column(ResultsList::kCount);
    // Drops the group row's own Count cell, leaving only the children's.
    children.erase(children.begin());
    EXPECT_EQ(children, c.counts) << c.files << " files";
  }
  // The range 101-200 of the 250 shows the 101st to the 200th file, in store order.
  const int range = 2;
  list.SetExpanded(range, true);
  EXPECT_EQ(list.Cell(range + 1, ResultsList::kIndex), "100");
  EXPECT_EQ(list.Cell(range + 100, ResultsList::kIndex), "199");
  EXPECT_EQ(list.Cell(range + 1, ResultsList::kOffset), "1000");
  EXPECT_EQ(results.FilesOfRow(range).size(), 100u);
  EXPECT_EQ(results.FilesOfRow(range).front(), 100u);
}

// The file row's name cell is the FileLabel of its extension, and its Offset is the file's start
// of 4096.
TEST_F(FoundFiles, FileRowCells) {
  add("JPEG", 4096, "/dev/sdb2", "jpg", 2048);
  list.SetExpanded(0, true);
  EXPECT_EQ(list.Cell(1, 0), "File.jpg");
  EXPECT_EQ(list.Cell(1, ResultsList::kIndex), "0");
  EXPECT_EQ(list.Cell(1, ResultsList::kOffset), "4096");
  EXPECT_EQ(list.CellAlignmentOf(1, 0), fw::CellAlignment::Right);
  EXPECT_EQ(results.KindOf(0), ResultsList::RowKind::Group);
  EXPECT_EQ(results.KindOf(1), ResultsList::RowKind::File);
}

TEST_F(FoundFiles, RowsKeepTheirFileWhenAFileComesInBeforeThem) {
  add("JPEG", 1000, "/dev/sdb2", "jpg", 11);
  add("JPEG", 2000, "/dev/sdb2", "jpg", 22);
  list.SetExpanded(0, true);
  ASSERT_EQ(list.Cell(2, ResultsList::kIndex), "1");
  // A PNG at start 5 sorts before both JPEGs, so they move from indexes 0 and 1 to 1 and 2. Row 2
  // must now resolve to index 2, which the length 22 confirms.
  add("PNG", 5, "/dev/sdb2", "png", 33);  // goes to index 0: both JPEGs move up
  const std::optional<size_t> index = results.FileIndexOfRow(2);
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(*index, 2u);
  EXPECT_EQ(store.LengthAt(*index), 22u);
  EXPECT_EQ(list.Cell(2, ResultsList::kIndex), "2");  // the cell on view follows
  // Groups stay in order of first arrival, so row 0 is still the JPEG group; the PNG group comes
  // after its rows.
  EXPECT_EQ(list.Cell(0, ResultsList::kCount), "2");
  store.Reset();
  // After Reset, a row left over from before leads to no index instead of a stale one.
  EXPECT_FALSE(results.FileIndexOfRow(2).has_value());  // an old row leads nowhere after a reset
}

TEST_F(FoundFiles, ComparatorIsAStrictWeakOrder) {
  // Starts 0–49 and lengths 0–3 give many ties. Repeats of the same format and start are refused
  // as duplicates, so fewer than 120 files are stored.
  std::mt19937 random(7);
  for (int i = 0; i < 120; ++i)
    add(i % 3 ? "JPEG" : "PNG", random() % 50, "/dev/sdb2", "jpg", random() % 4);
  // ListCount is read again on every pass, so rows shown by an expansion are visited too.
  for (int row = 0; row < list.ListCount(); ++row)
    if (list.RowIsFolder(row) && !list.Expanded(row)) list.SetExpanded(row, true);
  const int rows = list.ListCount();
  for (int column : {ResultsList::kSize, ResultsList::kCount, ResultsList::kOffset}) {
    auto cmp = [&](int a, int b) {
      // Starts at 99 so that a call which leaves the result untouched fails the checks. The
      // antisymmetry check below also needs results of equal size, such as -1, 0 and 1.
      int result = 99;
      EXPECT_TRUE(results.CompareRows(a, b, column, result));
      return result;
    };
    for (int a = 0; a < rows; ++a) {
      EXPECT_EQ(cmp(a, a), 0);
      for (int b = 0; b < rows; ++b) {
        ASSERT_EQ(cmp(a, b), -cmp(b, a)) << "column " << column << " rows " << a << ", " << b;
        // The third row steps by 7 to keep the transitivity check affordable; a, b and each
        // sampled c are checked.
        for (int c = 0; c < rows; c += 7)
          if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
            ASSERT_LE(cmp(a, c), 0) << "column " << column;
          }
      }
    }
  }
  int unused = 0;
  // CompareRows returns false for Description and Index, leaving those columns to be ordered
  // outside it.
  EXPECT_FALSE(results.CompareRows(0, 1, ResultsList::kDescription, unused));
  EXPECT_FALSE(results.CompareRows(0, 1, ResultsList::kIndex, unused));
}

TEST_F(FoundFiles, SortingBySizeUsesTheLengthAndKeepsEqualRowsInOrder) {
  add("JPEG", 1, "/dev/sdb2", "jpg", 900);
  add("JPEG", 2, "/dev/sdb2", "jpg", 50);
  add("JPEG", 3, "/dev/sdb2", "jpg", 900);
  add("JPEG", 4, "/dev/sdb2", "jpg", 1000);
  list.SetExpanded(0, true);
  list.SetSortedColumn(ResultsList::kSize);
  list.Sort();
  // Ascending by length gives 50 (start 2), 900 (start 1), 900 (start 3), 1000 (start 4). The two
  // 900s keep their store order. The first cell is the group row's empty Offset.
  EXPECT_EQ(column(ResultsList::kOffset), (std::vector<std::string>{"", "2", "1", "3", "4"}));
}

// A group opened after the list was sorted shows its files in the sorted
// order at once, in either direction, and so does a range row.
TEST_F(FoundFiles, AGroupOpenedWhileSortedShowsItsFilesInThatOrder) {
  // Lengths 900, 50, 1000 and 300 at starts 1–4 sort ascending as starts 2, 4, 1, 3, and
  // descending as the reverse.
  add("JPEG", 1, "/dev/sdb2", "jpg", 900);
  add("JPEG", 2, "/dev/sdb2", "jpg", 50);
  add("JPEG", 3, "/dev/sdb2", "jpg", 1000);
  add("JPEG", 4, "/dev/sdb2", "jpg", 300);
  const struct {
    fw::ListBox::SortDirection direction;
    std::vector<std::string> offsets;
  } cases[] = {{fw::ListBox::SortAscending, {"", "2", "4", "1", "3"}},
               {fw::ListBox::SortDescending, {"", "3", "1", "4", "2"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.direction == fw::ListBox::SortAscending ? "ascending" : "descending");
    // The group is collapsed before sorting, so its file rows are laid out fresh when it opens
    // afterwards.
    list.SetExpanded(0, false);
    list.SetColumnSortDirection(ResultsList::kSize, c.direction);
    list.SetSortedColumn(ResultsList::kSize);
    list.Sort();
    list.SetExpanded(0, true);
    EXPECT_EQ(column(ResultsList::kOffset), c.offsets);
  }

  // 150 PNG files, the later the smaller: the range 1-100 opens smallest first.
  for (uint64_t i = 0; i < 150; ++i) add("PNG", 1000 + i, "/dev/sdb2", "png", 2000 - i);
  list.SetColumnSortDirection(ResultsList::kSize, fw::ListBox::SortAscending);
  list.Sort();
  int group = -1;
  for (int row = 0; row < list.ListCount(); ++row)
    if (list.Cell(row, ResultsList::kDescription) == "PNG" && list.RowIsFolder(row)) group = row;
  ASSERT_GE(group, 0);
  list.SetExpanded(group, true);
  ASSERT_EQ(list.Cell(group + 1, ResultsList::kCount), "1-100");
  list.SetExpanded(group + 1, true);
  EXPECT_EQ(list.Cell(group + 2, ResultsList::kOffset), "1099") << "the 100th file, the smallest";
  EXPECT_EQ(list.Cell(group + 101, ResultsList::kOffset), "1000");
}

// File 0 is a PNG (0 % 5 == 0), so the PNG group is groups()[0] and JPEG is groups()[1] with four
// of every five files: 800,000. The 1000 files found again differ only in case, so all of them are
// duplicates and the size stays at 1,000,000.
TEST_F(FoundFiles, AMillionFilesGoIn) {
  // Scans report in rising order, with some files found again out of order.
  for (uint64_t i = 0; i < 1000000; ++i)
    store.Add({"jpg", i % 5 ? "JPEG" : "PNG", i * 512, 512, "/dev/sdb2"});
  for (uint64_t i = 0; i < 1000; ++i)
    store.Add({"jpg", i % 5 ? "jpeg" : "png", i * 512, 512, "/dev/sdb2"});
  EXPECT_EQ(store.size(), 1000000u);
  EXPECT_EQ(store.groups()[1].name, "JPEG");
  EXPECT_EQ(store.groups()[1].count, 800000u);
  // Round-trips the last index through its ref.
  EXPECT_EQ(store.IndexOf(store.RefAt(999999)), 999999u);
}

}  // namespace
