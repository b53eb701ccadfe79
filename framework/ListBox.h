// A list of rows and columns with the framework's list events.
//
// Rows count from 0 in the order shown. A folder row can be expanded: the
// ExpandRow event asks the owner for its children, which the owner adds with
// AddRow and AddFolder while the event runs (they go right after the folder,
// one level deeper); collapsing removes them again. Cells hold byte-string
// texts; the owner may paint a cell itself through the two paint events.
// Each row carries a tag (any value) that stays with the row through inserts,
// removals and sorts, so a row can be traced back to what it stands for.
//
// Events return true where the framework's do to say "handled":
// CellBackgroundPaint true: the list paints no background or highlight;
// CellTextPaint true: the list draws no text; CellClick, MouseDown and
// KeyDown true: the list's own handling of the click or key is skipped;
// CompareRows true: `result` (-1, 0 or 1) is the answer, else the list
// compares the cell texts (ignoring letter case). Sorting is stable, and the
// children of a folder are sorted among themselves below it, also those an
// expansion adds while the list is sorted by a column.
//
// Coordinates handed to the events are the list's own (MouseDown) or the
// cell's (CellClick, the paint events). Key codes are fw::Window's.
#pragma once

#include <QTreeView>

#include <any>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Graphics.h"
#include "framework/ListBoxModel.h"

namespace fw {

class ListBox : public QTreeView {
 public:
  enum SortDirection { SortAscending = 1, SortDescending = -1 };

  explicit ListBox(QWidget* parent = nullptr);

  // Columns.
  int ColumnCount() const { return model_->columns(); }
  void SetColumnCount(int count);
  // Widths as a comma-separated list: pixels ("100,100") or percentages of
  // the list's width ("40%,20%"); "*" or a missing entry shares what is left.
  void SetColumnWidths(std::string_view widths);
  int ColumnWidth(int column) const { return columnWidth(column); }
  void SetHeading(int column, std::string_view text);
  std::string Heading(int column) const;
  void SetHasHeading(bool shown);
  bool HasHeading() const;
  void SetColumnAlignment(int column, CellAlignment alignment);
  int DefaultRowHeight() const { return rowHeight_; }
  void SetDefaultRowHeight(int height);
  void SetMultipleSelection(bool multiple);
  // Leaves room for the folder triangles in column 0; a folder row sets it.
  void SetHierarchical(bool hierarchical);

  // Rows.
  int ListCount() const { return model_->rowTotal(); }
  int LastIndex() const { return lastIndex_; }  // the row that the last add or insert made
  void AddRow(std::string_view text);
  void AddRow(const std::vector<std::string>& cells);
  void AddRow(std::initializer_list<std::string_view> cells);
  void AddFolder(std::string_view text);
  void InsertRow(int index, std::string_view text, int depth = 0);
  void InsertFolder(int index, std::string_view text, int depth = 0);
  void RemoveRow(int index);  // with its children
  void DeleteAllRows();

  std::string Cell(int row, int column) const { return model_->cellText(row, column); }
  void SetCell(int row, int column, std::string_view text);
  CellAlignment CellAlignmentOf(int row, int column) const;
  void SetCellAlignment(int row, int column, CellAlignment alignment);
  void SetCellEditable(int row, int column, bool editable);
  const std::any& RowTag(int row) const { return model_->row(row).tag; }
  void SetRowTag(int row, std::any tag);
  bool RowIsFolder(int row) const { return model_->row(row).folder; }
  int RowDepth(int row) const { return model_->row(row).depth; }
  bool Expanded(int row) const { return model_->row(row).expanded; }
  void SetExpanded(int row, bool expanded);

  // Selection.
  bool Selected(int row) const;
  void SetSelected(int row, bool selected);
  int SelCount() const;
  int ListIndex() const;       // the first selected row, -1 when none is
  void SetListIndex(int row);  // selects that row alone; -1 selects none
  void SelectAll();
  void DeselectAll();

  // Sorting: by no column (-1) until the user clicks a heading or the owner sets one.
  int SortedColumn() const { return sortedColumn_; }
  void SetSortedColumn(int column);
  SortDirection ColumnSortDirection(int column) const;
  void SetColumnSortDirection(int column, SortDirection direction);
  void Sort();

  // Scrolling: the position is the row shown at the top.
  int ScrollPosition() const;
  void SetScrollPosition(int row);
  int RowFromXY(int x, int y) const;     // -1 outside the rows
  int ColumnFromXY(int x, int y) const;  // -1 outside the columns

  // Opens the in-place editor on the cell; CellAction follows when the text is
  // confirmed with Return, CellLostFocus whenever the editing ends.
  void EditCell(int row, int column);

  std::function<bool(Graphics& g, int row, int column)> CellBackgroundPaint;
  std::function<bool(Graphics& g, int row, int column, int x, int y)> CellTextPaint;
  std::function<bool(int row, int column, int x, int y)> CellClick;
  std::function<bool(int x, int y)> MouseDown;
  std::function<void()> DoubleClick;
  std::function<void()> Change;  // the selection changed
  std::function<void(int row)> ExpandRow;
  std::function<void(int row)> CollapseRow;  // before the children go
  std::function<bool(int row1, int row2, int column, int& result)> CompareRows;
  std::function<bool(int key)> KeyDown;
  std::function<void(int row, int column)> CellAction;
  std::function<void(int row, int column)> CellLostFocus;

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& options,
               const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  struct ColumnWidthSpec {
    enum Kind { Share, Pixels, Percent } kind = Share;
    double value = 0;
  };
  void insertRow(int index, std::vector<std::string> cells, int depth, bool folder);
  void appendRow(std::vector<std::string> cells, bool folder);
  void applyColumnWidths();
  void sortBlock(int begin, int end, const std::function<bool(int, int)>& less,
                 std::vector<int>& order) const;
  // Rows from `begin` to `end` (siblings and their children) sorted by the
  // sorted column; every other row stays where it is.
  void sortRows(int begin, int end);
  int compareRows(int row1, int row2, int column) const;
  int contentLeft(int row, int column) const;  // where a cell's own drawing starts
  QRect cellRect(int row, int column) const;   // in viewport coordinates
  QPoint toViewport(int x, int y) const;
  void headingClicked(int column);

  ListBoxModel* model_ = nullptr;
  int rowHeight_ = 0;
  int lastIndex_ = -1;
  int expandingInsertAt_ = -1;  // where the expanding folder's next child goes
  int expandingDepth_ = 0;
  bool hierarchical_ = false;
  int sortedColumn_ = -1;
  std::vector<SortDirection> sortDirections_;
  std::vector<ColumnWidthSpec> widthSpecs_;
  std::vector<CellAlignment> columnAlignments_;
  QPersistentModelIndex editing_;
};

}  // namespace fw
