#pragma once
// TTableRowsModel: the rows of one table of the data module as a grid,
// read through a cursor of its own (so drawing never moves the table
// object) in the table's physical order; one column per field given.
#include <QAbstractTableModel>
#include <QStringList>
#include <memory>
#include <vector>

class TDataBox;
namespace Dbf {
class TDbfTable;
}

class TTableRowsModel : public QAbstractTableModel {
  Q_OBJECT
public:
  TTableRowsModel(TDataBox& box, QString objectName, QStringList fields, QStringList captions,
                  QObject* parent = nullptr);
  ~TTableRowsModel() override;

  // Reads the rows again (after a row was added, changed or deleted).
  void Rebuild();
  quint32 RecNo(int row) const { return row >= 0 && row < int(recNos_.size()) ? recNos_[size_t(row)] : 0; }
  int RowOfRecNo(quint32 recNo) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  TDataBox& box_;
  QString objectName_;
  QStringList fields_, captions_;
  std::unique_ptr<Dbf::TDbfTable> view_;
  std::vector<quint32> recNos_;
};
