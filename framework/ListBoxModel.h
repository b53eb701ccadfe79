// The rows behind a ListBox: one flat vector in the order shown, with Qt's
// item-model interface over it so that a QTreeView shows millions of rows
// without one object per row. A folder row's children follow it directly,
// one level deeper, while it is expanded.
#pragma once

#include <QAbstractItemModel>

#include <any>
#include <string>
#include <vector>

namespace fw {

enum class CellAlignment { Default, Left, Center, Right };

class ListBoxModel : public QAbstractItemModel {
 public:
  struct Cell {
    std::string text;
    CellAlignment alignment = CellAlignment::Default;
    bool editable = false;
  };
  struct Row {
    std::vector<Cell> cells;  // grows on demand; a missing cell is empty
    std::any tag;
    int depth = 0;
    bool folder = false;
    bool expanded = false;
  };

  using QAbstractItemModel::QAbstractItemModel;

  int rowTotal() const { return static_cast<int>(rows_.size()); }
  int columns() const { return columns_; }
  void setColumns(int count);
  void setHeading(int column, const QString& text);

  const Row& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
  Row& row(int index) { return rows_.at(static_cast<size_t>(index)); }
  // The cell, made when it is missing; throws std::out_of_range for a row outside the list.
  Cell& cell(int rowIndex, int column);
  const std::string& cellText(int rowIndex, int column) const;

  void insert(int at, Row row);
  void remove(int at, int count);
  void clear();
  // The first row after `index` that is not one of its descendants.
  int blockEnd(int index) const;
  // Moves the rows so that new position i holds old row order[i]; selections follow their rows.
  void reorder(const std::vector<int>& order);
  void rowChanged(int index);
  // One cell that accepts editing whatever its own flag says (a programmatic edit).
  void setForcedEditable(const QModelIndex& index) { forcedEditable_ = index; }

  QModelIndex index(int rowIndex, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<Row> rows_;
  int columns_ = 1;
  std::vector<QString> headings_;
  QPersistentModelIndex forcedEditable_;
};

}  // namespace fw
