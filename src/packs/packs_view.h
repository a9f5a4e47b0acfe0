#pragma once
// What the packs window decides, without widgets: the kinds it offers and
// their order, the years and quarters of a kind, which fields are usable,
// the output format caption, and the pack list's columns and orders.
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "codes/clock.h"
#include "codes/quarters.h"
#include "packs/pack_registry.h"

namespace PacksView {

struct TKindItem {
  int mode;       // the main window's kind number; 0 the statement of payments
  QString text;   // "Индивидуальные сведения" …
};

// CB_WorkMode's items in order.
const std::vector<TKindItem>& KindItems();
// The item of a kind number; 0 (the first) when none.
int ItemOfMode(int mode);
int ModeOfItem(int item);

// CB_Year: the kind's years, first to last.
QList<int> YearList(int mode, const QDate& today = TClock::Today());
// The year chosen for a kind: `wanted` when the kind has it, else its
// default year.
int ChooseYear(int mode, int wanted, const QDate& today = TClock::Today());
// LE_Quart is usable for the years before 2002 only.
bool QuarterEnabled(int year);
// The quarters offered for a year: its own rows before 2002, else the
// general rows (year 9999).
std::vector<Codes::TQuarterRow> QuarterChoices(int year);
// LE_PayCharge is usable for the DSV-3 register only.
bool PayOrderEnabled(int mode);
// JL_OutPutFormat for the OutPutFormat setting.
QString OutputFormatText(int outPutFormat);

// DBG_Packs.
enum TColumn {
  kColPeriod = 0,  // YEARQUART
  kColNumber,      // PACKNUM
  kColKind,        // DOCTYPENAME
  kColTypes,       // JoinTypeName
  kColDocuments,   // DOCSINPACK
  kColStatus,      // STATUS
  kColDate,        // DATE
  kColFile,        // FILENAME
  kColPayOrder,    // PayChargeView
  kColumnCount
};
QStringList ColumnTitles();
// payNums: the number (PayNum) of each payment order by its key, for the
// PayChargeView column (" № " + number; empty when the row has no order or
// its order is gone).
QString ColumnText(const TPackRow& row, int column, const QHash<qint64, QString>& payNums = {});
// A title click: year, number, kind or date sort the rows (stably);
// other columns leave them and answer false.
bool SortRows(QList<TPackRow>& rows, int column);

}  // namespace PacksView
