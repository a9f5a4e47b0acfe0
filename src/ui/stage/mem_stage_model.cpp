/*
 * Presents the working copy of work periods as a table with the fixed columns of kColumns. Text
 * cells come from the row's field text, and the column with an empty field shows the period
 * length. The font marks main rows bold and removed rows struck out. Refresh resets the whole
 * model, so attached views re-read every row.
 */
#include "ui/stage/mem_stage_model.h"

#include <QFont>
#include <iterator>

#include "stage/mem_stage.h"
#include "stage/stage_row_text.h"

namespace {

struct TColumn {
  const char* field;  // "" for the length
  const char* title;
};

// A column's position here is its index in the table; the entry with the empty field is the length
// column at index 2.
const TColumn kColumns[] = {
    {"PER_BEGIN", "Начало"},        {"PER_END", "Окончание"},      {"", "Продолжительность"},
    {"TER_COND", "Терр. условия"},  {"REGKOEF", "Коэфф."},         {"SPEC_COND", "Особые условия"},
    {"POSCODE", "Код позиции"},     {"STG_RSN", "Исчисл. стаж"},   {"STG_INFO3", "Доп. сведения"},
    {"WRK_RSN", "Выслуга лет"},     {"WRK_INFO3", "Ставка"},
};

}  // namespace

TMemStageModel::TMemStageModel(TMemStage& mem, QObject* parent) : QAbstractTableModel(parent), mem_(mem) {}

// The table is flat: a valid parent has no child rows.
int TMemStageModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : mem_.Count(); }
int TMemStageModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(std::size(kColumns));
}

QVariant TMemStageModel::data(const QModelIndex& index, int role) const {
  // A row past Count gives no data, which covers a copy that shrank before Refresh ran.
  if (!index.isValid() || index.row() >= mem_.Count()) return {};
  const TStageRow& r = mem_.Row(index.row());
  const TColumn& c = kColumns[index.column()];
  if (role == Qt::DisplayRole) {
    // The length text is built from the begin and end dates and the stage type of the row.
    if (c.field[0] == 0) return DateStr::PeriodText(r.perBegin, r.perEnd, true, r.stageType);
    return StageRowText::Get(r, QString::fromLatin1(c.field));
  }
  if (role == Qt::FontRole) {
    QFont f;
    f.setBold(r.IsMain());
    f.setStrikeOut(r.deleted);
    return f;
  }
  return {};
}

QVariant TMemStageModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(std::size(kColumns)))
    return QString::fromUtf8(kColumns[section].title);
  return QAbstractTableModel::headerData(section, o, role);
}

// A reset with nothing between its begin and end still makes views drop their cached rows and
// query the model again.
void TMemStageModel::Refresh() {
  beginResetModel();
  endResetModel();
}
