/*
 * Holds the list's rows in one vector and presents them to Qt as a flat table with no parent rows,
 * columns_ wide. Each change to the vector is wrapped in begin/end calls or layout signals so
 * attached views stay in step: setColumns and clear reset the model, insert and remove report one
 * range, and reorder moves persistent indexes with their rows. Cells are made lazily by cell(), so
 * a row may hold fewer cells than columns_.
 */
#include "framework/ListBoxModel.h"

#include <stdexcept>

namespace fw {

void ListBoxModel::setColumns(int count) {
  // A model always has at least one column; 0 or a negative count becomes 1.
  count = std::max(1, count);
  // An unchanged count skips the reset and the view rebuild it triggers.
  if (count == columns_) return;
  beginResetModel();
  columns_ = count;
  endResetModel();
}

void ListBoxModel::setHeading(int column, const QString& text) {
  if (column < 0) return;
  if (headings_.size() <= static_cast<size_t>(column))
    headings_.resize(static_cast<size_t>(column) + 1);
  headings_[static_cast<size_t>(column)] = text;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

ListBoxModel::Cell& ListBoxModel::cell(int rowIndex, int column) {
  // A negative column throws before the row is looked up; row() throws for a row outside the list.
  if (column < 0) throw std::out_of_range("list column");
  Row& r = row(rowIndex);
  if (r.cells.size() <= static_cast<size_t>(column))
    r.cells.resize(static_cast<size_t>(column) + 1);
  return r.cells[static_cast<size_t>(column)];
}

const std::string& ListBoxModel::cellText(int rowIndex, int column) const {
  static const std::string empty;
  const Row& r = row(rowIndex);
  if (column < 0 || static_cast<size_t>(column) >= r.cells.size()) return empty;
  return r.cells[static_cast<size_t>(column)].text;
}

void ListBoxModel::insert(int at, Row newRow) {
  // Out-of-range positions are clamped: with 10 rows, -5 inserts at 0 and 100 appends at 10.
  at = std::clamp(at, 0, rowTotal());
  beginInsertRows({}, at, at);
  rows_.insert(rows_.begin() + at, std::move(newRow));
  endInsertRows();
}

void ListBoxModel::remove(int at, int count) {
  // A zero or negative count removes nothing and sends no signals.
  if (count <= 0) return;
  beginRemoveRows({}, at, at + count - 1);
  rows_.erase(rows_.begin() + at, rows_.begin() + at + count);
  endRemoveRows();
}

void ListBoxModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

int ListBoxModel::blockEnd(int index) const {
  const int depth = row(index).depth;
  // The scan stops at the first row no deeper than the start: with depths 0,1,2,1,0, blockEnd(0)
  // is 4 and blockEnd(1) is 3.
  int end = index + 1;
  while (end < rowTotal() && rows_[static_cast<size_t>(end)].depth > depth) ++end;
  return end;
}

void ListBoxModel::reorder(const std::vector<int>& order) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  std::vector<int> newPosition(order.size());
  std::vector<Row> moved;
  moved.reserve(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // newPosition inverts order: for {2,0,1}, old row 2 goes to 0, so newPosition[2]=0,
    // newPosition[0]=1 and newPosition[1]=2.
    newPosition[static_cast<size_t>(order[i])] = static_cast<int>(i);
    moved.push_back(std::move(rows_[static_cast<size_t>(order[i])]));
  }
  rows_ = std::move(moved);
  // Persistent indexes still carry old row numbers here; each is mapped through newPosition to its
  // row's new place.
  const QModelIndexList before = persistentIndexList();
  QModelIndexList after;
  after.reserve(before.size());
  for (const QModelIndex& old : before)
    after.push_back(index(newPosition[static_cast<size_t>(old.row())], old.column()));
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ListBoxModel::rowChanged(int rowIndex) {
  emit dataChanged(index(rowIndex, 0), index(rowIndex, columns_ - 1));
}

QModelIndex ListBoxModel::index(int rowIndex, int column, const QModelIndex& parent) const {
  if (parent.isValid() || rowIndex < 0 || rowIndex >= rowTotal() || column < 0 ||
      column >= columns_)
    return {};
  return createIndex(rowIndex, column);
}

QModelIndex ListBoxModel::parent(const QModelIndex&) const { return {}; }

int ListBoxModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rowTotal();
}

int ListBoxModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columns_;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  return QString::fromStdString(cellText(index.row(), index.column()));
}

bool ListBoxModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  cell(index.row(), index.column()).text = value.toString().toStdString();
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  const Row& r = row(index.row());
  // A cell the row has not made yet counts as not editable unless it is the forced one.
  const bool editable = static_cast<size_t>(index.column()) < r.cells.size() &&
                        r.cells[static_cast<size_t>(index.column())].editable;
  if (editable || index == forcedEditable_) flags |= Qt::ItemIsEditable;
  return flags;
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0) return {};
  return static_cast<size_t>(section) < headings_.size() ? headings_[static_cast<size_t>(section)]
                                                         : QString();
}

}  // namespace fw
