#pragma once
// The pack list of the packs window (DBG_Packs): the pack rows of the
// registry with their display texts; a title click sorts by year, number,
// kind or date, and that title is drawn blue.
#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include "packs/pack_registry.h"

class TPackListModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TPackListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // payNums: the payment orders' numbers by key (PayChargeView).
  void SetRows(QList<TPackRow> rows, QHash<qint64, QString> payNums = {});
  const TPackRow* Row(int row) const { return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr; }
  // Sorts by a column as a title click does; false for a column that does
  // not sort (nothing changes then).
  bool SortByColumn(int column);
  int SortColumn() const { return sortColumn_; }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  QList<TPackRow> rows_;
  QHash<qint64, QString> payNums_;
  int sortColumn_ = -1;
};
