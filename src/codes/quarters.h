#pragma once
// Reporting periods before 2002 (MemQuarter): period code, year, first and
// last day and the list of quarters covered.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace Codes {

struct TQuarterRow {
  int quart = 0;   // Quart: period code
  int year = 0;    // Year; 9999 holds the periods from 2002 on
  QDate dBegin;    // D_Begin
  QDate dEnd;      // D_End
  QString qList;   // QList, for example "1,2,3"
};

// All rows in the order they are filled in.
const std::vector<TQuarterRow>& QuarterRows();

// The row of (year, quart); failing that, the row of year 9999 with that code.
std::optional<TQuarterRow> FindQuarter(int year, int quart);

// Year + " (" + QList + ")", or year + " (1,2,3,4)" when no row is found.
QString QuarterPeriodText(int year, int quart);

}  // namespace Codes
