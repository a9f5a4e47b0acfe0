/*
 * Shows one table's rows as a grid. It first collects the record numbers from a second view of the
 * data module's table. Each cell is then answered by moving that view to the row's record and
 * reading the field named for the column. The row list is a snapshot, so Rebuild must run again
 * after rows change. When no view opens, the grid stays empty.
 */
#include "ui/common/table_rows_model.h"

#include "platform/dbf/dbf_table.h"
#include "storage/data_box.h"

TTableRowsModel::TTableRowsModel(TDataBox& box, QString objectName, QStringList fields, QStringList captions,
                                 QObject* parent)
    : QAbstractTableModel(parent), box_(box), objectName_(std::move(objectName)), fields_(std::move(fields)),
      captions_(std::move(captions)) {
  Rebuild();
}

TTableRowsModel::~TTableRowsModel() = default;

void TTableRowsModel::Rebuild() {
  beginResetModel();
  recNos_.clear();
  // A null view leaves recNos_ empty, so the grid has no rows and data returns nothing.
  view_ = box_.OpenSecondView(objectName_);
  if (view_)
    for (view_->First(); !view_->Eof(); view_->Next()) recNos_.push_back(view_->RecNo());
  endResetModel();
}

// Linear search of the snapshot. It returns -1 for a record that is not listed, such as one added
// since the last Rebuild.
int TTableRowsModel::RowOfRecNo(quint32 recNo) const {
  for (size_t i = 0; i < recNos_.size(); ++i)
    if (recNos_[i] == recNo) return int(i);
  return -1;
}

int TTableRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(recNos_.size()); }
int TTableRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant TTableRowsModel::data(const QModelIndex& index, int role) const {
  // The tooltip is the whole text of a cell too narrow for it.
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !view_ || !index.isValid()) return {};
  // When the view cannot reach the row's record, the cell stays empty rather than showing another
  // record's text.
  if (!view_->GoTo(RecNo(index.row()))) return {};
  const int f = view_->FieldIndex(fields_.value(index.column()));
  if (f < 0) return {};
  const QString text = view_->GetString(f);
  if (role == Qt::ToolTipRole) return text.trimmed();
  // A memo shows its first line only.
  return view_->Field(f).type == Dbf::TFieldType::Memo ? text.section('\n', 0, 0) : text.trimmed();
}

QVariant TTableRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return captions_.value(section);
  // Vertical headers number the rows from 1, so row 0 shows as 1.
  return section + 1;
}
