/*
 * Shows a flat ListBoxModel in a QTreeView, with the tree expressed only by each row's depth: the
 * view's own expansion and indentation are switched off, and drawRow paints the indentation,
 * folder triangles, highlight and text cell by cell, offering each cell to the owner's paint hooks
 * first. Expanding a folder calls ExpandRow while appendRow is redirected, so the owner's AddRow
 * calls land right after the folder one level deeper. Sorting builds a permutation of row indexes,
 * sorting siblings among themselves and placing each one's children below it, and applies it once
 * through the model's reorder. Column widths are kept as specs and turned into pixels again on
 * every resize.
 */
#include "framework/ListBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

#include "base/Text.h"
#include "framework/TextControls.h"
#include "framework/Window.h"

namespace fw {

namespace {

constexpr int kIndent = 16;  // per level, and the folder triangle's width
constexpr int kPadding = 4;  // between a cell's edge and its text

// Rows of the list's own height, and an editor that leaves room for the
// indentation of column 0.
class ListBoxDelegate : public QStyledItemDelegate {
 public:
  // The delegate is a QObject child of the list, so it goes with it; contentLeft gives the
  // indentation of the edited cell.
  ListBoxDelegate(ListBox* list, std::function<int(const QModelIndex&)> contentLeft)
      : QStyledItemDelegate(list), list_(list), contentLeft_(std::move(contentLeft)) {}

  // Every row reports the list's DefaultRowHeight, whatever its content.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return {option.rect.width(), list_->DefaultRowHeight()};
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override {
    // Shifted right past the indentation, e.g. a depth-1 row in a hierarchical list starts its
    // editor 16 + 16 = 32 px in.
    editor->setGeometry(option.rect.adjusted(contentLeft_(index), 0, 0, 0));
  }

 private:
  ListBox* list_;
  std::function<int(const QModelIndex&)> contentLeft_;
};

// Byte-wise comparison after ASCII lowering, as unsigned bytes so bytes 128 and above sort after
// ASCII; when one text is a prefix of the other the shorter comes first ("abc" against "ABCD"
// gives -1). Returns only -1, 0 or 1.
int compareTextsNoCase(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const auto x = static_cast<unsigned char>(tovrin::asciiLower(a[i]));
    const auto y = static_cast<unsigned char>(tovrin::asciiLower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Default and Left both map to AlignLeft.
Qt::Alignment qtAlignment(CellAlignment alignment) {
  switch (alignment) {
    case CellAlignment::Center:
      return Qt::AlignHCenter;
    case CellAlignment::Right:
      return Qt::AlignRight;
    default:
      return Qt::AlignLeft;
  }
}

}  // namespace

ListBox::ListBox(QWidget* parent) : QTreeView(parent) {
  // The model has the list as its parent, so it is never deleted by hand.
  model_ = new ListBoxModel(this);
  setModel(model_);
  setItemDelegate(new ListBoxDelegate(
      this, [this](const QModelIndex& index) { return contentLeft(index.row(), index.column()); }));
  // The view's own tree handling is off: rows are indented and folders drawn by drawRow and
  // contentLeft, and expanded by SetExpanded.
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setIndentation(0);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setAllColumnsShowFocus(true);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                  QAbstractItemView::EditKeyPressed);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  header()->setSectionsClickable(true);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  connect(header(), &QHeaderView::sectionClicked, this,
          [this](int column) { headingClicked(column); });
  // Fires for every selection change, also those made by SetSelected, SetListIndex and the other
  // calls here.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (Change) Change();
  });
  // At least 18 px, or the font's height plus 4 when that is more.
  rowHeight_ = std::max(18, fontMetrics().height() + 4);
  // Last, so the per-column vectors and widths exist before anything reads them.
  SetColumnCount(1);
}

void ListBox::SetColumnCount(int count) {
  model_->setColumns(count);
  // Sized by what the model reports; columns kept keep their direction and alignment, new ones
  // start ascending and Default.
  sortDirections_.resize(static_cast<size_t>(model_->columns()), SortAscending);
  columnAlignments_.resize(static_cast<size_t>(model_->columns()), CellAlignment::Default);
  applyColumnWidths();
}

// Each field is trimmed: empty or "*" shares, a trailing "%" makes a percentage, anything else is
// pixels; e.g. "100, 40%,*" gives Pixels 100, Percent 40, Share. Columns beyond the list share
// too.
void ListBox::SetColumnWidths(std::string_view widths) {
  widthSpecs_.clear();
  for (const std::string& field : tovrin::Split(widths, ",")) {
    const std::string entry = tovrin::Trim(field);
    ColumnWidthSpec spec;
    if (entry.empty() || entry == "*")
      spec.kind = ColumnWidthSpec::Share;
    else if (entry.back() == '%')
      spec = {ColumnWidthSpec::Percent, tovrin::Val(entry)};
    else
      spec = {ColumnWidthSpec::Pixels, tovrin::Val(entry)};
    widthSpecs_.push_back(spec);
  }
  applyColumnWidths();
}

// Fixed and percentage widths are placed first; what is left of the viewport is split evenly among
// sharing columns (marked -1). E.g. width 500 with "100,40%,*,*": 100 + 200 used, each shared
// column gets (500 - 300) / 2 = 100. When the fixed widths exceed the viewport, shared columns get
// 0; the division's remainder stays unused.
void ListBox::applyColumnWidths() {
  const int columns = ColumnCount();
  const int available = viewport()->width();
  std::vector<int> widths(static_cast<size_t>(columns), -1);
  int used = 0, sharing = 0;
  for (int c = 0; c < columns; ++c) {
    const ColumnWidthSpec spec = static_cast<size_t>(c) < widthSpecs_.size()
                                     ? widthSpecs_[static_cast<size_t>(c)]
                                     : ColumnWidthSpec{};
    if (spec.kind == ColumnWidthSpec::Pixels)
      widths[static_cast<size_t>(c)] = static_cast<int>(spec.value);
    else if (spec.kind == ColumnWidthSpec::Percent)
      widths[static_cast<size_t>(c)] = static_cast<int>(available * spec.value / 100.0);
    else
      ++sharing;
    if (widths[static_cast<size_t>(c)] >= 0) used += widths[static_cast<size_t>(c)];
  }
  const int share = sharing ? std::max(0, available - used) / sharing : 0;
  for (int c = 0; c < columns; ++c) {
    const int width = widths[static_cast<size_t>(c)];
    header()->resizeSection(c, width >= 0 ? width : share);
  }
}

void ListBox::SetHeading(int column, std::string_view text) {
  model_->setHeading(column, ToQString(text));
}

std::string ListBox::Heading(int column) const {
  return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
}

void ListBox::SetHasHeading(bool shown) { header()->setVisible(shown); }

bool ListBox::HasHeading() const { return !header()->isHidden(); }

// Columns out of range are ignored; drawRow reads the vector directly, so only a repaint is
// needed.
void ListBox::SetColumnAlignment(int column, CellAlignment alignment) {
  if (column < 0 || column >= ColumnCount()) return;
  columnAlignments_[static_cast<size_t>(column)] = alignment;
  viewport()->update();
}

void ListBox::SetDefaultRowHeight(int height) {
  // At least 1.
  rowHeight_ = std::max(1, height);
  // Uniform rows take their height from the first row: make the view ask again.
  scheduleDelayedItemsLayout();
}

void ListBox::SetMultipleSelection(bool multiple) {
  setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection
                            : QAbstractItemView::SingleSelection);
}

// Only contentLeft reads it; adding a folder turns it on, and removing rows does not turn it off.
void ListBox::SetHierarchical(bool hierarchical) {
  hierarchical_ = hierarchical;
  viewport()->update();
}

// Cells start Default-aligned and not editable; a negative depth becomes 0, and an index out of
// range is clamped into 0..ListCount(), so a large one appends. lastIndex_ records the clamped
// index.
void ListBox::insertRow(int index, std::vector<std::string> cells, int depth, bool folder) {
  ListBoxModel::Row row;
  row.cells.reserve(cells.size());
  for (std::string& text : cells)
    row.cells.push_back({std::move(text), CellAlignment::Default, false});
  row.depth = std::max(0, depth);
  row.folder = folder;
  if (folder) hierarchical_ = true;
  index = std::clamp(index, 0, ListCount());
  model_->insert(index, std::move(row));
  lastIndex_ = index;
}

void ListBox::appendRow(std::vector<std::string> cells, bool folder) {
  // Set only while ExpandRow runs: children go after the folder's existing block at its depth plus
  // one, the position advancing so they keep the order they were added in, e.g. folder 3 with
  // block end 4 gets children at 4, 5, 6.
  if (expandingInsertAt_ >= 0) {
    insertRow(expandingInsertAt_, std::move(cells), expandingDepth_, folder);
    ++expandingInsertAt_;
    return;
  }
  insertRow(ListCount(), std::move(cells), 0, folder);
}

void ListBox::AddRow(std::string_view text) { appendRow({std::string(text)}, false); }

void ListBox::AddRow(const std::vector<std::string>& cells) { appendRow(cells, false); }

void ListBox::AddRow(std::initializer_list<std::string_view> cells) {
  appendRow(std::vector<std::string>(cells.begin(), cells.end()), false);
}

void ListBox::AddFolder(std::string_view text) { appendRow({std::string(text)}, true); }

void ListBox::InsertRow(int index, std::string_view text, int depth) {
  insertRow(index, {std::string(text)}, depth, false);
}

void ListBox::InsertFolder(int index, std::string_view text, int depth) {
  insertRow(index, {std::string(text)}, depth, true);
}

void ListBox::RemoveRow(int index) {
  if (index < 0 || index >= ListCount()) return;
  // blockEnd gives the end of the row's subtree, e.g. a folder at 2 with two children has block
  // end 5 and three rows go.
  model_->remove(index, model_->blockEnd(index) - index);
}

void ListBox::DeleteAllRows() {
  model_->clear();
  // The row it pointed at no longer exists.
  lastIndex_ = -1;
}

void ListBox::SetCell(int row, int column, std::string_view text) {
  // rowChanged repaints the row.
  model_->cell(row, column).text = text;
  model_->rowChanged(row);
}

CellAlignment ListBox::CellAlignmentOf(int row, int column) const {
  const auto& cells = model_->row(row).cells;
  // A column beyond the row's cells reads as Default, which drawRow replaces by the column's
  // alignment.
  return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)].alignment
                                                    : CellAlignment::Default;
}

void ListBox::SetCellAlignment(int row, int column, CellAlignment alignment) {
  model_->cell(row, column).alignment = alignment;
  model_->rowChanged(row);
}

void ListBox::SetCellEditable(int row, int column, bool editable) {
  // No rowChanged: editability does not show in the painting.
  model_->cell(row, column).editable = editable;
}

void ListBox::SetRowTag(int row, std::any tag) { model_->row(row).tag = std::move(tag); }

// Nothing happens for a non-folder or when the state is already the requested one.
void ListBox::SetExpanded(int row, bool expanded) {
  ListBoxModel::Row& folder = model_->row(row);
  if (!folder.folder || folder.expanded == expanded) return;
  if (expanded) {
    // Marked and repainted before the handler runs, so it sees the folder as expanded.
    folder.expanded = true;
    model_->rowChanged(row);
    const int savedAt = expandingInsertAt_, savedDepth = expandingDepth_;
    expandingInsertAt_ = model_->blockEnd(row);
    expandingDepth_ = folder.depth + 1;
    try {
      if (ExpandRow) ExpandRow(row);
    } catch (...) {
      // Restored also when the handler throws, so later AddRow calls are no longer redirected.
      expandingInsertAt_ = savedAt;
      expandingDepth_ = savedDepth;
      throw;
    }
    expandingInsertAt_ = savedAt;
    expandingDepth_ = savedDepth;
    // The children take the order the list is sorted in. Not inside an
    // expansion that adds them: that one's own sort places them.
    if (savedAt < 0 && row < ListCount() && model_->row(row).folder)
      sortRows(row + 1, model_->blockEnd(row));
    return;
  }
  // Runs while the children are still there, so the handler can read them.
  if (CollapseRow) CollapseRow(row);
  // The handler may have moved rows; the folder is the row at `row` still when it did not.
  if (row >= ListCount() || !model_->row(row).folder) return;
  model_->row(row).expanded = false;
  // Only the children: a folder at 2 with block end 6 loses rows 3 to 5.
  model_->remove(row + 1, model_->blockEnd(row) - row - 1);
  model_->rowChanged(row);
}

bool ListBox::Selected(int row) const { return selectionModel()->isRowSelected(row, {}); }

void ListBox::SetSelected(int row, bool selected) {
  const QModelIndex index = model_->index(row, 0);
  // A row out of range is ignored.
  if (!index.isValid()) return;
  QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
  if (!selected)
    flags |= QItemSelectionModel::Deselect;
  else if (selectionMode() == QAbstractItemView::SingleSelection)
    flags |= QItemSelectionModel::ClearAndSelect;
  else
    flags |= QItemSelectionModel::Select;
  selectionModel()->select(index, flags);
  // NoUpdate moves the current row without touching the selection, so keyboard navigation
  // continues from the row just selected.
  if (selected) selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

// selectedRows counts rows with all columns selected; with whole-row selection each selected row
// counts once.
int ListBox::SelCount() const { return static_cast<int>(selectionModel()->selectedRows().size()); }

// Selection ranges come in no row order, so the smallest top is taken, e.g. ranges 5-7 and 2-3
// give 2.
int ListBox::ListIndex() const {
  int first = -1;
  for (const QItemSelectionRange& range : selectionModel()->selection())
    if (first < 0 || range.top() < first) first = range.top();
  return first;
}

void ListBox::SetListIndex(int row) {
  // Cleared first, so an index out of range leaves nothing selected.
  selectionModel()->clearSelection();
  if (row < 0 || row >= ListCount()) return;
  const QModelIndex index = model_->index(row, 0);
  selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListBox::SelectAll() {
  if (ListCount() == 0) return;
  // An empty list returns early because the range's corner indexes would be invalid.
  selectionModel()->select(
      QItemSelection(model_->index(0, 0), model_->index(ListCount() - 1, ColumnCount() - 1)),
      QItemSelectionModel::Select);
}

void ListBox::DeselectAll() { selectionModel()->clearSelection(); }

void ListBox::SetSortedColumn(int column) {
  // A column out of range means no sorting and hides the indicator; the rows are not reordered
  // here.
  sortedColumn_ = column >= 0 && column < ColumnCount() ? column : -1;
  header()->setSortIndicatorShown(sortedColumn_ >= 0);
  if (sortedColumn_ >= 0)
    header()->setSortIndicator(sortedColumn_, ColumnSortDirection(sortedColumn_) == SortAscending
                                                  ? Qt::AscendingOrder
                                                  : Qt::DescendingOrder);
}

// Columns out of range read as ascending.
ListBox::SortDirection ListBox::ColumnSortDirection(int column) const {
  return column >= 0 && static_cast<size_t>(column) < sortDirections_.size()
             ? sortDirections_[static_cast<size_t>(column)]
             : SortAscending;
}

void ListBox::SetColumnSortDirection(int column, SortDirection direction) {
  if (column < 0 || static_cast<size_t>(column) >= sortDirections_.size()) return;
  sortDirections_[static_cast<size_t>(column)] = direction;
  // Refreshes the indicator only; the rows are sorted again by Sort or a heading click.
  if (column == sortedColumn_) SetSortedColumn(column);
}

int ListBox::compareRows(int row1, int row2, int column) const {
  int result = 0;
  // The owner's answer is reduced to its sign, e.g. 42 becomes 1.
  if (CompareRows && CompareRows(row1, row2, column, result)) return (result > 0) - (result < 0);
  return compareTextsNoCase(model_->cellText(row1, column), model_->cellText(row2, column));
}

// Sibling starts are found by jumping from block end to block end, so children never compete with
// their parents' siblings. The siblings are sorted stably, and each is emitted followed by its own
// children, sorted the same way, giving old row indexes in their new order. E.g. folder 0 with
// children 1 and 2, and row 3, compares only 0 with 3 at the top level.
void ListBox::sortBlock(int begin, int end, const std::function<bool(int, int)>& less,
                        std::vector<int>& order) const {
  std::vector<int> siblings;
  for (int row = begin; row < end; row = model_->blockEnd(row)) siblings.push_back(row);
  std::stable_sort(siblings.begin(), siblings.end(), less);
  for (const int sibling : siblings) {
    order.push_back(sibling);
    const int childrenEnd = model_->blockEnd(sibling);
    if (childrenEnd > sibling + 1) sortBlock(sibling + 1, childrenEnd, less, order);
  }
}

void ListBox::Sort() { sortRows(0, ListCount()); }

void ListBox::sortRows(int begin, int end) {
  // Without a sorted column, or with fewer than two rows, nothing moves.
  if (sortedColumn_ < 0 || end - begin < 2) return;
  const int column = sortedColumn_;
  const bool ascending = ColumnSortDirection(column) == SortAscending;
  // Rows stay where they are while the owner's comparator looks at them; they move once, at the
  // end.
  const std::function<bool(int, int)> less = [&](int a, int b) {
    const int order = compareRows(a, b, column);
    // Descending flips the comparison instead of reversing the result, so equal rows keep their
    // order both ways.
    return ascending ? order < 0 : order > 0;
  };
  std::vector<int> order;
  order.reserve(static_cast<size_t>(ListCount()));
  // Rows outside begin..end keep their positions in the permutation.
  for (int row = 0; row < begin; ++row) order.push_back(row);
  sortBlock(begin, end, less, order);
  for (int row = end; row < ListCount(); ++row) order.push_back(row);
  model_->reorder(order);
}

void ListBox::headingClicked(int column) {
  // Clicking the column already sorted by flips its direction; another column keeps the direction
  // it had.
  if (column == sortedColumn_)
    SetColumnSortDirection(
        column, ColumnSortDirection(column) == SortAscending ? SortDescending : SortAscending);
  SetSortedColumn(column);
  Sort();
}

// With per-item scrolling the scroll bar's value counts rows.
int ListBox::ScrollPosition() const { return verticalScrollBar()->value(); }

void ListBox::SetScrollPosition(int row) {
  // Lays out pending rows first, or the scroll bar's range would still be the old one and clamp
  // the value.
  executeDelayedItemsLayout();
  verticalScrollBar()->setValue(row);
}

// x and y are in the list's own coordinates, which include the heading and frame.
QPoint ListBox::toViewport(int x, int y) const { return viewport()->mapFrom(this, QPoint(x, y)); }

int ListBox::RowFromXY(int x, int y) const { return indexAt(toViewport(x, y)).row(); }

int ListBox::ColumnFromXY(int x, int y) const {
  const QPoint point = toViewport(x, y);
  // Points beyond either side of the viewport give -1 explicitly.
  return point.x() < 0 || point.x() >= viewport()->width() ? -1 : columnAt(point.x());
}

QRect ListBox::cellRect(int row, int column) const {
  const QRect rowRect = visualRect(model_->index(row, 0));
  return {header()->sectionViewportPosition(column), rowRect.top(), header()->sectionSize(column),
          rowRect.height()};
}

// Only column 0 is indented: 16 px per depth level, plus 16 for the triangle when hierarchical,
// e.g. depth 2 gives 48, with the triangle at 32 to 48.
int ListBox::contentLeft(int row, int column) const {
  if (column != 0 || row < 0 || row >= ListCount()) return 0;
  return model_->row(row).depth * kIndent + (hierarchical_ ? kIndent : 0);
}

void ListBox::EditCell(int row, int column) {
  const QModelIndex index = model_->index(row, column);
  if (!index.isValid()) return;
  scrollTo(index);
  // The model treats this one index as editable only for this call, so code can edit a cell the
  // user cannot; AllEditTriggers bypasses the list's own trigger set.
  model_->setForcedEditable(index);
  edit(index, QAbstractItemView::AllEditTriggers, nullptr);
  model_->setForcedEditable({});
}

bool ListBox::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool started = QTreeView::edit(index, trigger, event);
  // Persistent, so it follows the cell when rows move, and becomes invalid when its row is
  // removed.
  if (started) editing_ = index;
  return started;
}

void ListBox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Cleared before the base call, so the editing is reported once.
  const QPersistentModelIndex edited = editing_;
  editing_ = QPersistentModelIndex();
  QTreeView::closeEditor(editor, hint);
  if (!edited.isValid()) return;
  // Return ends the editing with SubmitModelCache; Escape and a loss of focus do not, and get only
  // CellLostFocus.
  if (hint == QAbstractItemDelegate::SubmitModelCache && CellAction)
    CellAction(edited.row(), edited.column());
  // Checked again because CellAction may have removed the row.
  if (edited.isValid() && CellLostFocus) CellLostFocus(edited.row(), edited.column());
}

// Each visible column is painted here rather than by the delegate, with the painter moved to the
// cell's top-left and clipped to it, so the Graphics the hooks get measures the cell alone.
void ListBox::drawRow(QPainter* painter, const QStyleOptionViewItem& options,
                      const QModelIndex& index) const {
  const int row = index.row();
  const bool selected = selectionModel()->isRowSelected(row, {});
  // Disabled when the list is, Active with focus, Inactive otherwise.
  const QPalette::ColorGroup group = !isEnabled() ? QPalette::Disabled
                                     : hasFocus() ? QPalette::Active
                                                  : QPalette::Inactive;
  const ListBoxModel::Row& data = model_->row(row);
  for (int column = 0; column < ColumnCount(); ++column) {
    if (header()->isSectionHidden(column)) continue;
    const QRect cell(header()->sectionViewportPosition(column), options.rect.top(),
                     header()->sectionSize(column), options.rect.height());
    // Cells scrolled fully out of view sideways are skipped.
    if (cell.right() < 0 || cell.left() > viewport()->width()) continue;
    painter->save();
    painter->translate(cell.topLeft());
    painter->setClipRect(0, 0, cell.width(), cell.height());
    Graphics g(*painter, cell.width(), cell.height());
    // A background hook returning true also suppresses the selection highlight.
    if (!(CellBackgroundPaint && CellBackgroundPaint(g, row, column)) && selected)
      painter->fillRect(0, 0, cell.width(), cell.height(),
                        options.palette.brush(group, QPalette::Highlight));
    const int left = contentLeft(row, column);
    if (column == 0 && data.folder) {
      QStyleOption triangle;
      triangle.initFrom(this);
      // The triangle fills the indentation step just left of where the content starts.
      triangle.rect = QRect(left - kIndent, 0, kIndent, cell.height());
      triangle.state = QStyle::State_Item | QStyle::State_Children |
                       (data.expanded ? QStyle::State_Open : QStyle::State_None);
      style()->drawPrimitive(QStyle::PE_IndicatorBranch, &triangle, painter, this);
    }
    const QFontMetrics metrics = fontMetrics();
    const int textX = left + kPadding;
    // Centres the text's height, e.g. cell 20, ascent 12, descent 3 gives baseline 14.
    const int baseline = (cell.height() + metrics.ascent() - metrics.descent()) / 2;
    if (!(CellTextPaint && CellTextPaint(g, row, column, textX, baseline))) {
      CellAlignment alignment = CellAlignmentOf(row, column);
      if (alignment == CellAlignment::Default)
        alignment = columnAlignments_[static_cast<size_t>(column)];
      // Never negative, e.g. cell width 100 at depth 0 in a flat list gives x 4 and width 92.
      const QRect textRect(textX, 0, std::max(0, cell.width() - textX - kPadding), cell.height());
      const QString text = QString::fromStdString(model_->cellText(row, column));
      painter->setFont(font());
      painter->setPen(
          options.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
      painter->drawText(textRect, static_cast<int>(qtAlignment(alignment) | Qt::AlignVCenter),
                        metrics.elidedText(text, Qt::ElideRight, textRect.width()));
    }
    painter->restore();
  }
}

void ListBox::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // MouseDown gets list coordinates, CellClick below gets coordinates inside the cell.
  const QPoint inList = viewport()->mapTo(this, point);
  if (MouseDown && MouseDown(inList.x(), inList.y())) {
    event->accept();
    return;
  }
  const int row = indexAt(point).row();
  const int column = columnAt(point.x());
  if (row >= 0 && column >= 0) {
    const QRect cell = cellRect(row, column);
    if (CellClick && CellClick(row, column, point.x() - cell.left(), point.y() - cell.top())) {
      event->accept();
      return;
    }
    if (row < ListCount() && column == 0 && RowIsFolder(row)) {
      const int triangleLeft = contentLeft(row, 0) - kIndent;
      const int x = point.x() - cell.left();
      // Only a click within the triangle's strip toggles the folder; elsewhere on the row the base
      // class selects.
      if (x >= triangleLeft && x < triangleLeft + kIndent) {
        SetExpanded(row, !Expanded(row));
        event->accept();
        return;
      }
    }
  }
  QTreeView::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  // Before the base class, which may open the editor on a double click.
  if (DoubleClick) DoubleClick();
  QTreeView::mouseDoubleClickEvent(event);
}

void ListBox::keyPressEvent(QKeyEvent* event) {
  const int key = Window::keyCode(*event);
  // A key with no framework code (0) is not offered to KeyDown.
  if (key != 0 && KeyDown && KeyDown(key)) {
    event->accept();
    return;
  }
  // Right opens the current folder, Left closes it.
  const int row = currentIndex().row();
  if ((key == 28 || key == 29) && row >= 0 && row < ListCount() && RowIsFolder(row)) {
    SetExpanded(row, key == 29);
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void ListBox::resizeEvent(QResizeEvent* event) {
  QTreeView::resizeEvent(event);
  // Shared and percentage widths depend on the viewport width, so they are computed again.
  applyColumnWidths();
}

}  // namespace fw
