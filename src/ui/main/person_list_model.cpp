/*
 * Serves the person list to a table view by reading each cell from TPersonList only when it is
 * asked for. Rebuild wraps the list's own rebuild in a model reset, so views drop every index.
 * Repaint keeps the rows, drops the list's cache and reports every cell as changed. data() picks
 * text, hint, colour, font or alignment by role and column, and the user roles expose the
 * highlight flag, record number and unique number.
 */
#include "ui/main/person_list_model.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>

#include "storage/data_box.h"
#include "workspace/list_texts.h"

TPersonListModel::TPersonListModel(TDataBox& box, QObject* parent) : QAbstractTableModel(parent), list_(box) {}

void TPersonListModel::Rebuild() {
  beginResetModel();
  list_.Rebuild();
  endResetModel();
}

void TPersonListModel::Repaint() {
  list_.DropCache();
  // With no rows, index(-1, …) would be invalid, so the signal is sent only when there is at least
  // one row.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

// A flat table: any valid parent has no children.
int TPersonListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : list_.Count(); }
int TPersonListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TPersonListModel::data(const QModelIndex& index, int role) const {
  // Rejects rows beyond the list's count, such as an index kept from before a rebuild.
  if (!index.isValid() || index.row() >= list_.Count()) return {};
  const int row = index.row();
  switch (role) {
    case Qt::DisplayRole: {
      const Workspace::TPersonRow& r = list_.Row(row);
      switch (index.column()) {
        case kFio: return r.fio;
        case kFlags: return r.flags;
        case kPfNum: return r.pfNum;
        // A clock number of 0 shows as an empty cell rather than "0".
        case kClockNum: return r.clockNum != 0 ? QVariant(r.clockNum) : QVariant();
        case kOffice: return r.office;
      }
      return {};
    }
    case Qt::ToolTipRole: {
      const Workspace::TPersonRow& r = list_.Row(row);
      // Holding Ctrl while the hint appears shows the unique number instead of the name or flag
      // hint.
      if (QApplication::keyboardModifiers() & Qt::ControlModifier) return QString::number(r.uniqNum);
      if (index.column() == kFlags) return Workspace::FlagsHint(r.flags);
      return Workspace::NameHint(r.fam, r.name1, r.name2, r.birthday);
    }
    case Qt::ForegroundRole: {
      if (index.column() == kFlags) {
        const auto mark = list_.Mark(row);
        // kIncomplete is painted dark red, and any other mark green.
        return QBrush(mark == Workspace::TPersonList::kIncomplete ? QColor(0xC0, 0, 0) : QColor(0, 0x80, 0));
      }
      if (list_.IsHighlighted(row)) return QBrush(QColor(0, 0, 0xFF));
      return {};
    }
    case Qt::FontRole:
      if (index.column() == kFlags) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::TextAlignmentRole:
      if (index.column() == kFlags) return int(Qt::AlignCenter);
      if (index.column() == kClockNum) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case kHighlightRole: return list_.IsHighlighted(row);
    case kRecNoRole: return list_.RecNo(row);
    case kUniqNumRole: return list_.Row(row).uniqNum;
  }
  return {};
}

QVariant TPersonListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kFio: return QStringLiteral("Ф.И.О.");
    case kFlags: return QStringLiteral("Метка");
    case kPfNum: return QStringLiteral("Страховой номер");
    case kClockNum: return QStringLiteral("Таб. №");
    case kOffice: return QStringLiteral("Подразделение");
  }
  return {};
}
