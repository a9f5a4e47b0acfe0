/*
 * Holds a fixed table of reporting periods, built once into a static vector, and looks rows up
 * linearly by year and period code. A year with no row of its own falls back to the year-9999 row
 * with the same code.
 */
#include "codes/quarters.h"

namespace Codes {
namespace {

constexpr int kAnyLaterYear = 9999;

std::vector<TQuarterRow> BuildRows() {
  std::vector<TQuarterRow> rows;
  auto add = [&rows](int year, int quart, int bm, int em, int ed,
                     const char* list, int endYear = 0) {
    // The 9999 row has its year field 9999 but begins on 1 January 2002 and ends 31 December 9999;
    // every other row ends in its own year.
    rows.push_back({quart, year, QDate(year == kAnyLaterYear ? 2002 : year, bm, 1),
                    QDate(endYear ? endYear : year, em, ed),
                    QString::fromLatin1(list)});
  };
  add(1996, 0, 1, 12, 31, "1,2,3,4");
  add(1996, 3, 1, 9, 30, "1,2,3");
  add(1996, 4, 10, 12, 31, "4");
  for (int y = 1997; y <= 2000; ++y) {
    add(y, 0, 1, 12, 31, "1,2,3,4");
    add(y, 2, 1, 6, 30, "1,2");
    add(y, 4, 7, 12, 31, "3,4");
  }
  add(2001, 0, 1, 12, 31, "1,2,3,4");
  add(2001, 2, 1, 6, 30, "1,2");
  add(2001, 4, 7, 12, 31, "3,4");
  add(2001, 5, 1, 3, 31, "1");
  add(2001, 6, 4, 6, 30, "2");
  add(2001, 7, 7, 9, 30, "3");
  add(2001, 8, 10, 12, 31, "4");
  add(2001, 1, 1, 9, 30, "1,2,3");
  add(2001, 3, 4, 9, 30, "2,3");
  add(2001, 9, 4, 12, 31, "2,3,4");
  // Only code 0 exists for 9999, so FindQuarter(2005, 0) finds this row while FindQuarter(2005, 2)
  // finds nothing.
  add(kAnyLaterYear, 0, 1, 12, 31, "1,2,3,4", kAnyLaterYear);
  return rows;
}

const TQuarterRow* Find(int year, int quart) {
  for (const TQuarterRow& r : QuarterRows())
    if (r.year == year && r.quart == quart) return &r;
  return nullptr;
}

}  // namespace

const std::vector<TQuarterRow>& QuarterRows() {
  static const std::vector<TQuarterRow> rows = BuildRows();
  return rows;
}

std::optional<TQuarterRow> FindQuarter(int year, int quart) {
  const TQuarterRow* r = Find(year, quart);
  if (!r) r = Find(kAnyLaterYear, quart);
  if (!r) return std::nullopt;
  return *r;
}

QString QuarterPeriodText(int year, int quart) {
  const std::optional<TQuarterRow> r = FindQuarter(year, quart);
  // Example: (2001, 9) gives "2001 (2,3,4)"; (2005, 3) finds no row and gives "2005 (1,2,3,4)".
  const QString list = r ? r->qList : QStringLiteral("1,2,3,4");
  return QString::number(year) + QStringLiteral(" (") + list +
         QStringLiteral(")");
}

}  // namespace Codes
