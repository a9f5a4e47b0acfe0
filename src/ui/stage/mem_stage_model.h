#pragma once
// The work-period grid's model over the working copy MemStage: main
// periods in bold, additional lines in the plain font, removed rows struck
// out; the length column is the period's "Продолжительность".
#include <QAbstractTableModel>

class TMemStage;

class TMemStageModel : public QAbstractTableModel {
  Q_OBJECT
public:
  explicit TMemStageModel(TMemStage& mem, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  // After the working copy changed.
  void Refresh();

private:
  TMemStage& mem_;
};
