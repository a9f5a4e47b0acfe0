/*
 * Holds the registry's pack rows and the payment order numbers for the packs grid, and hands each
 * cell's text, the right alignment of two columns and the blue sorted title to PacksView. SetRows
 * replaces the data wholesale and applies the last accepted sort again. SortByColumn sorts a copy
 * first, so a column PacksView refuses leaves the rows and the sort column as they were.
 */
#include "ui/packs/pack_list_model.h"

#include <QBrush>
#include <QColor>

#include "packs/packs_view.h"

void TPackListModel::SetRows(QList<TPackRow> rows, QHash<qint64, QString> payNums) {
  beginResetModel();
  rows_ = std::move(rows);
  payNums_ = std::move(payNums);
  // sortColumn_ stays -1 until the first accepted sort, so rows keep the order they were given in
  // until then.
  if (sortColumn_ >= 0) PacksView::SortRows(rows_, sortColumn_);
  endResetModel();
}

bool TPackListModel::SortByColumn(int column) {
  // Sorting a copy keeps rows_ untouched whenever SortRows returns false.
  QList<TPackRow> sorted = rows_;
  if (!PacksView::SortRows(sorted, column)) return false;
  beginResetModel();
  rows_ = std::move(sorted);
  sortColumn_ = column;
  endResetModel();
  // The whole header is announced as changed, so the old sorted title loses its blue and the new
  // one gains it.
  emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
  return true;
}

int TPackListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : PacksView::kColumnCount;
}

QVariant TPackListModel::data(const QModelIndex& index, int role) const {
  const TPackRow* r = Row(index.row());
  // A row outside the list gives an empty value for every role.
  if (!r) return {};
  if (role == Qt::DisplayRole) return PacksView::ColumnText(*r, index.column(), payNums_);
  if (role == Qt::TextAlignmentRole && (index.column() == PacksView::kColNumber ||
                                         index.column() == PacksView::kColDocuments))
    return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant TPackListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
  if (role == Qt::DisplayRole) return PacksView::ColumnTitles().value(section);
  if (role == Qt::ForegroundRole && section == sortColumn_) return QBrush(QColor(Qt::blue));
  return {};
}
