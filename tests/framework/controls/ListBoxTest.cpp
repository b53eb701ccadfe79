/*
 * Exercises fw::ListBox on a shown list, using its own calls and synthetic mouse and key events.
 * The tests cover stable sorting through the owner's CompareRows with a fallback to the cell text,
 * heading clicks, row tags through edits, folders filled on expansion, selection, in-place
 * editing, owner painting and clicks, keys offered to the owner first, scroll position, a
 * 100000-row sort, and the default row height. ShownList provides the list together with click,
 * key and column helpers.
 */
#include "framework/ListBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <random>

namespace {

// A list shown on the offscreen screen, big enough for a few rows.
struct ShownList {
  fw::ListBox list;
  // The list is shown so that visualRect, grab and hit tests have real geometry to work with.
  ShownList() {
    list.resize(400, 300);
    list.show();
  }
  std::vector<std::string> column(int c) const {
    std::vector<std::string> texts;
    for (int row = 0; row < list.ListCount(); ++row) texts.push_back(list.Cell(row, c));
    return texts;
  }
  // x and y are offsets inside the cell, measured from its top left. Press and release both go to
  // the viewport, which is where the view takes mouse input.
  void click(int row, int column, int x = 3, int y = 3,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect cell = list.visualRect(list.model()->index(row, column));
    const QPointF at(cell.left() + x, cell.top() + y);
    QMouseEvent press(QEvent::MouseButtonPress, at, list.viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(list.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, list.viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(list.viewport(), &release);
  }
  void key(Qt::Key key, const QString& text = {}, QWidget* target = nullptr) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target ? target : &list, &event);
  }
};

int number(const std::string& text) { return std::stoi(text); }

}  // namespace

TEST(FrameworkControlsListBox, SortIsStableAndAsksTheOwnersComparator) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  list.SetColumnCount(2);
  // Keys with many equal values; the name column records the insertion order.
  const std::vector<int> keys{3, 1, 2, 1, 3, 2, 1, 3};
  for (size_t i = 0; i < keys.size(); ++i)
    list.AddRow({"row" + std::to_string(i), std::to_string(keys[i])});
  int calls = 0;
  // Returning false for other columns leaves those columns to the list's own text comparison.
  list.CompareRows = [&](int row1, int row2, int column, int& result) {
    ++calls;
    if (column != 1) return false;
    // The rows stay in place while the list compares them.
    const int a = number(list.Cell(row1, 1)), b = number(list.Cell(row2, 1));
    result = (a > b) - (a < b);
    return true;
  };
  list.SetSortedColumn(1);
  list.Sort();
  EXPECT_GT(calls, 0);
  // Ascending order with ties in insertion order: the 1s are rows 1, 3 and 6, the 2s are rows 2
  // and 5, and the 3s are rows 0, 4 and 7.
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"row1", "row3", "row6", "row2", "row5",
                                                       "row0", "row4", "row7"}));

  list.SetColumnSortDirection(1, fw::ListBox::SortDescending);
  list.Sort();
  // Descending order reverses the keys but not the tied groups; for example, the 3s stay 0, 4, 7.
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"row0", "row4", "row7", "row2", "row5",
                                                       "row1", "row3", "row6"}))
      << "equal rows keep their order in either direction";

  // A column the owner leaves to the list: cell texts, letter case ignored, equal texts in place.
  list.DeleteAllRows();
  for (const char* name : {"beta", "Alpha", "alpha", "BETA", "gamma", "ALPHA"})
    list.AddRow({name, "0"});
  list.SetSortedColumn(0);
  list.Sort();
  EXPECT_EQ(shown.column(0),
            (std::vector<std::string>{"Alpha", "alpha", "ALPHA", "beta", "BETA", "gamma"}));
}

TEST(FrameworkControlsListBox, AHeadingClickSortsAndASecondOneTurnsTheOrder) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  list.SetColumnCount(2);
  list.SetHeading(0, "Name");
  list.SetHeading(1, "Size");
  for (const char* name : {"b", "c", "a"}) list.AddRow(name);
  // A new list reports -1, meaning no column is sorted.
  EXPECT_EQ(list.SortedColumn(), -1) << "unsorted until asked";
  EXPECT_EQ(list.Heading(1), "Size");
  // Emitting the header's signal stands for a click on the heading. The first click sorts
  // ascending, and the second reverses it.
  emit list.header()->sectionClicked(0);
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"a", "b", "c"}));
  emit list.header()->sectionClicked(0);
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_EQ(list.ColumnSortDirection(0), fw::ListBox::SortDescending);
}

TEST(FrameworkControlsListBox, RowTagsFollowTheirRowsThroughInsertsSortsAndRemovals) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  for (int i = 0; i < 5; ++i) {
    list.AddRow("file" + std::to_string(i));
    list.SetRowTag(list.LastIndex(), std::uint64_t(i));
  }
  list.InsertRow(0, "file9");
  // LastIndex is the row most recently added or inserted, not the bottom row.
  EXPECT_EQ(list.LastIndex(), 0);
  list.SetRowTag(0, std::uint64_t(9));
  list.InsertRow(3, "file7");
  list.SetRowTag(3, std::uint64_t(7));
  list.SetColumnSortDirection(0, fw::ListBox::SortDescending);
  list.SetSortedColumn(0);
  list.Sort();
  // Before the sort the rows are file9, file0, file1, file7, file2, file3, file4. Descending order
  // gives file9, file7, file4, and so on, so row 2 is file4.
  list.RemoveRow(2);  // file4 after the sort
  list.InsertRow(1, "untagged");
  ASSERT_EQ(list.ListCount(), 7);
  for (int row = 0; row < list.ListCount(); ++row) {
    const std::string text = list.Cell(row, 0);
    if (text == "untagged") {
      // A freshly inserted row has an empty tag.
      EXPECT_FALSE(list.RowTag(row).has_value());
      continue;
    }
    ASSERT_TRUE(list.RowTag(row).has_value()) << text;
    // The tags were stored as uint64_t, so any_cast must use that type.
    EXPECT_EQ("file" + std::to_string(std::any_cast<std::uint64_t>(list.RowTag(row))), text);
  }
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"file9", "untagged", "file7", "file3",
                                                       "file2", "file1", "file0"}));
}

TEST(FrameworkControlsListBox, FoldersGetTheirChildrenFromTheOwnerAndLoseThemWhenCollapsed) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  std::vector<std::string> events;
  // Rows added inside ExpandRow become children of the expanding row. Rows added through AddFolder
  // can be expanded in turn.
  list.ExpandRow = [&](int row) {
    const std::string name = list.Cell(row, 0);
    events.push_back("expand " + name);
    if (name == "jpg") {
      list.AddFolder("jpg 1-2");
      list.AddRow("jpg a");
    } else if (name == "jpg 1-2") {
      list.AddRow("jpg 1");
      list.AddRow("jpg 2");
    } else {
      list.AddRow(name + " only");
    }
  };
  list.CollapseRow = [&](int row) { events.push_back("collapse " + list.Cell(row, 0)); };
  list.AddFolder("jpg");
  list.AddFolder("pdf");
  // This expands pdf, which is row 1, first. After jpg expands, row 1 is "jpg 1-2", so the third
  // call expands that row.
  list.SetExpanded(1, true);
  list.SetExpanded(0, true);
  list.SetExpanded(1, true);
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"jpg", "jpg 1-2", "jpg 1", "jpg 2", "jpg a",
                                                       "pdf", "pdf only"}));
  // "jpg 1" is nested two levels deep, and "jpg a" one level.
  EXPECT_EQ(list.RowDepth(2), 2);
  EXPECT_EQ(list.RowDepth(4), 1);
  // "jpg 2" was the last row added, inside the third expansion.
  EXPECT_EQ(list.LastIndex(), 3);

  // Collapsing removes all rows below jpg, including nested ones, and reports only jpg itself.
  list.SetExpanded(0, false);
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"jpg", "pdf", "pdf only"}));
  list.SetExpanded(0, true);  // built anew, collapsed inside
  EXPECT_EQ(shown.column(0),
            (std::vector<std::string>{"jpg", "jpg 1-2", "jpg a", "pdf", "pdf only"}));
  EXPECT_FALSE(list.Expanded(1));
  EXPECT_EQ(events, (std::vector<std::string>{"expand pdf", "expand jpg", "expand jpg 1-2",
                                              "collapse jpg", "expand jpg"}));

  // A click on the folder's triangle toggles it; a click on its text does not.
  shown.click(3, 0, 40);
  EXPECT_TRUE(list.Expanded(3));
  shown.click(3, 0, 4);
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"jpg", "jpg 1-2", "jpg a", "pdf"}));

  // Sorting keeps children below their folder, sorted among themselves.
  list.SetExpanded(0, false);
  list.SetExpanded(0, true);
  list.SetColumnSortDirection(0, fw::ListBox::SortDescending);
  list.SetSortedColumn(0);
  list.Sort();
  // The top-level rows and jpg's children are sorted separately. "jpg a" sorts after "jpg 1-2", so
  // it comes first in descending order.
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"pdf", "jpg", "jpg a", "jpg 1-2"}));

  list.RemoveRow(1);  // a folder goes with its children
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"pdf"}));
}

TEST(FrameworkControlsListBox, MultipleSelectionIsCountedAndFollowsTheRows) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  int changes = 0;
  list.Change = [&] { ++changes; };
  for (const char* name : {"d", "a", "c", "b"}) list.AddRow(name);
  EXPECT_EQ(list.ListIndex(), -1);
  list.SetSelected(2, true);
  list.SetSelected(1, true);
  // In single selection, selecting row 1 clears row 2.
  EXPECT_EQ(list.SelCount(), 1) << "single selection keeps one row";
  EXPECT_EQ(list.ListIndex(), 1);

  list.SetMultipleSelection(true);
  list.SetSelected(3, true);
  list.SetSelected(0, true);
  EXPECT_EQ(list.SelCount(), 3);
  // ListIndex is the lowest selected row, so it becomes 1 once row 0 is deselected.
  EXPECT_EQ(list.ListIndex(), 0);
  list.SetSelected(0, false);
  EXPECT_EQ(list.ListIndex(), 1);
  EXPECT_GE(changes, 4);

  list.SetSortedColumn(0);
  // Rows 1 and 3 ("a" and "b") were selected. After sorting they sit at rows 0 and 1, and the
  // selection goes with them.
  list.Sort();  // a b c d: "a" and "b" stay selected
  EXPECT_EQ(shown.column(0), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(list.Selected(0));
  EXPECT_TRUE(list.Selected(1));
  EXPECT_FALSE(list.Selected(2));
  EXPECT_FALSE(list.Selected(3));

  // The Control modifier adds "d" to the selection instead of replacing it.
  shown.click(3, 0, 10, 3, Qt::ControlModifier);
  EXPECT_EQ(list.SelCount(), 3);
  list.SelectAll();
  EXPECT_EQ(list.SelCount(), 4);
  // SetListIndex clears the other selected rows.
  list.SetListIndex(2);
  EXPECT_EQ(list.SelCount(), 1);
  EXPECT_EQ(list.ListIndex(), 2);
  list.DeselectAll();
  EXPECT_EQ(list.SelCount(), 0);
}

TEST(FrameworkControlsListBox, InPlaceEditReportsConfirmationAndTheEndOfEditing) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  list.SetColumnCount(2);
  list.AddRow({"first", "x"});
  list.AddRow({"second", "y"});
  std::vector<std::string> events;
  list.CellAction = [&](int row, int column) {
    events.push_back("action " + std::to_string(row) + "," + std::to_string(column) + " " +
                     list.Cell(row, column));
  };
  list.CellLostFocus = [&](int row, int column) {
    events.push_back("lost " + std::to_string(row) + "," + std::to_string(column) + " " +
                     list.Cell(row, column));
  };
  const struct {
    Qt::Key key;
    std::vector<std::string> expected;
  } cases[] = {
      {Qt::Key_Return, {"action 1,0 renamed", "lost 1,0 renamed"}},
      {Qt::Key_Escape, {"lost 1,0 second"}},
  };
  for (const auto& c : cases) {
    list.SetCell(1, 0, "second");
    events.clear();
    list.EditCell(1, 0);
    // EditCell places a QLineEdit on the cell, filled with the cell's current text.
    auto* editor = qobject_cast<QLineEdit*>(list.indexWidget(list.model()->index(1, 0)));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text().toStdString(), "second");
    editor->setText("renamed");
    shown.key(c.key, {}, editor);
    // Events are processed here so that the editor finishes closing before the log is compared.
    QApplication::processEvents();
    EXPECT_EQ(events, c.expected);
  }
}

TEST(FrameworkControlsListBox, OwnerPaintsCellsAndTakesClicks) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  list.SetColumnCount(5);
  // Five columns of 100 pixels with 100-pixel rows and no heading. The single row fills a 500 by
  // 100 area.
  list.SetColumnWidths("100,100,100,100,100");
  list.SetDefaultRowHeight(100);
  list.SetHasHeading(false);
  list.AddRow("");
  std::set<std::string> painted;
  list.CellBackgroundPaint = [&](fw::Graphics& g, int row, int column) {
    painted.insert("background " + std::to_string(row) + "," + std::to_string(column) + " " +
                   std::to_string(g.Width()) + "x" + std::to_string(g.Height()));
    g.setForeColor(column == 3 ? Qt::red : Qt::white);
    g.FillRect(0, 0, g.Width(), g.Height());
    return true;
  };
  list.CellTextPaint = [&](fw::Graphics&, int row, int column, int, int) {
    painted.insert("text " + std::to_string(row) + "," + std::to_string(column));
    return true;
  };
  list.resize(502, 104);
  // grab paints immediately, which runs both paint callbacks.
  const QImage shot = list.grab().toImage();
  EXPECT_TRUE(painted.count("background 0,4 100x100"));
  EXPECT_TRUE(painted.count("text 0,2"));
  // Viewport point 350, 50 lies inside column 3 (300..400), which the background callback filled
  // with red.
  const QPoint inCell3 = list.viewport()->mapTo(&list, QPoint(350, 50));
  EXPECT_EQ(shot.pixelColor(inCell3), QColor(Qt::red));

  std::vector<std::string> clicks;
  bool consume = true;
  list.CellClick = [&](int row, int column, int x, int y) {
    clicks.push_back(std::to_string(row) + "," + std::to_string(column) + " at " +
                     std::to_string(x) + "," + std::to_string(y));
    return consume;
  };
  // CellClick receives the offsets within the cell. A true return consumes the click, so nothing
  // gets selected.
  shown.click(0, 3, 20, 30);
  EXPECT_EQ(list.SelCount(), 0) << "a consumed click selects nothing";
  consume = false;
  shown.click(0, 1, 5, 6);
  EXPECT_EQ(list.SelCount(), 1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"0,3 at 20,30", "0,1 at 5,6"}));
  // ColumnFromXY and RowFromXY take list coordinates, so the viewport offset is added. x = 250
  // falls in column 2.
  EXPECT_EQ(list.ColumnFromXY(list.viewport()->x() + 250, 10), 2);
  EXPECT_EQ(list.RowFromXY(list.viewport()->x() + 250, list.viewport()->y() + 10), 0);
}

TEST(FrameworkControlsListBox, KeysGoToTheOwnerFirst) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  for (const char* name : {"a", "b", "c"}) list.AddRow(name);
  list.SetListIndex(0);
  std::vector<int> keys;
  bool take = true;
  // A true return stops the list's own handling, so Down does not move the selection.
  list.KeyDown = [&](int key) {
    keys.push_back(key);
    return take;
  };
  shown.key(Qt::Key_Down);
  EXPECT_EQ(list.ListIndex(), 0) << "taken by the owner";
  take = false;
  shown.key(Qt::Key_Down);
  EXPECT_EQ(list.ListIndex(), 1);
  shown.key(Qt::Key_A, "a");
  // The owner sees every key, whether or not it took the key; the letter arrives as its character.
  EXPECT_EQ(keys, (std::vector<int>{31, 31, 'a'}));
}

TEST(FrameworkControlsListBox, ScrollPositionIsTheTopRowAndStaysInRange) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  for (int i = 0; i < 200; ++i) list.AddRow(std::to_string(i));
  list.SetScrollPosition(50);
  EXPECT_EQ(list.ScrollPosition(), 50);
  // The row under the viewport's top edge is the scroll position.
  EXPECT_EQ(list.RowFromXY(list.viewport()->x() + 5, list.viewport()->y() + 2), 50);
  list.SetScrollPosition(9999999);
  // An oversized position is clamped to the last scrollable top row, which leaves it below 200 but
  // well past 150.
  EXPECT_LT(list.ScrollPosition(), 200);
  EXPECT_GT(list.ScrollPosition(), 150);
  list.SetScrollPosition(0);
  EXPECT_EQ(list.ScrollPosition(), 0);
}

TEST(FrameworkControlsListBox, AHundredThousandRowsAreAddedAndSorted) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  list.SetColumnCount(2);
  std::mt19937 random(7);
  constexpr int kRows = 100000;
  std::vector<std::uint64_t> lengths(kRows);
  for (int i = 0; i < kRows; ++i) {
    // With lengths drawn from 0..4999 across 100000 rows, ties are frequent, so the check below
    // tests stability too.
    lengths[static_cast<size_t>(i)] = random() % 5000;
    list.AddRow({"File", std::to_string(lengths[static_cast<size_t>(i)])});
    // The tag is the row's index into lengths and is stored as int, which is the type the
    // comparator casts to.
    list.SetRowTag(list.LastIndex(), i);
  }
  list.CompareRows = [&](int row1, int row2, int, int& result) {
    const auto a = lengths[static_cast<size_t>(std::any_cast<int>(list.RowTag(row1)))];
    const auto b = lengths[static_cast<size_t>(std::any_cast<int>(list.RowTag(row2)))];
    result = (a > b) - (a < b);
    return true;
  };
  list.SetSortedColumn(1);
  list.Sort();
  list.SetScrollPosition(kRows / 2);
  ASSERT_EQ(list.ListCount(), kRows);
  for (int row = 1; row < kRows; ++row) {
    const int before = std::any_cast<int>(list.RowTag(row - 1)),
              here = std::any_cast<int>(list.RowTag(row));
    const auto a = lengths[static_cast<size_t>(before)], b = lengths[static_cast<size_t>(here)];
    // Each row's length must be at least the previous one's. On a tie, the earlier insertion must
    // come first.
    ASSERT_TRUE(a < b || (a == b && before < here)) << "row " << row;
  }
  list.grab();  // paints the rows on view
}

TEST(FrameworkControlsListBox, RowsTakeTheDefaultHeightAlsoWhenItChangesLater) {
  ShownList shown;
  fw::ListBox& list = shown.list;
  list.SetHasHeading(false);
  for (const char* name : {"a", "b", "c"}) list.AddRow(name);
  // Changing the default height after the rows are added still resizes them. Row 2 starts at 2 ×
  // 48 = 96, and y = 50 falls in row 1, which covers 48..95.
  list.SetDefaultRowHeight(48);
  list.SetScrollPosition(0);
  EXPECT_EQ(list.visualRect(list.model()->index(2, 0)).top(), 96);
  EXPECT_EQ(list.RowFromXY(list.viewport()->x() + 5, list.viewport()->y() + 50), 1);
}
