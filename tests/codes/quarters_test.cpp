/*
 * Checks the fixed table of reporting periods returned by QuarterRows, the look-up FindQuarter and
 * the caption from QuarterPeriodText. Each row ties a year and a period code to a first and last
 * date and a comma list of quarters, with code 0 standing for the whole year. Years after 2001
 * share one row stored under year 9999 whose dates run from 2002 onward. A caption for a year and
 * code with no row falls back to all four quarters.
 */
#include "codes/quarters.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "support/qt_printers.h"

using namespace Codes;

namespace {

TEST(Quarters, RowsInFillingOrder) {
  const auto& rows = QuarterRows();
  // Three rows for 1996, three for each of 1997 to 2000, ten for 2001 and the single row of later
  // years give 3 + 12 + 10 + 1 = 26.
  ASSERT_EQ(rows.size(), 26u);
  EXPECT_EQ(rows.front().year, 1996);
  EXPECT_EQ(rows.front().quart, 0);
  EXPECT_EQ(rows[1].quart, 3);
  EXPECT_EQ(rows[2].quart, 4);
  EXPECT_EQ(rows[3].year, 1997);
  EXPECT_EQ(rows[15].year, 2001);
  // Index 15 = 3 + 12 is the first row of 2001, and the ten rows of 2001 end at index 24.
  EXPECT_EQ(rows[15].quart, 0);
  EXPECT_EQ(rows[24].quart, 9);
  EXPECT_EQ(rows.back().year, 9999);
  EXPECT_EQ(rows.back().dBegin, QDate(2002, 1, 1));
  EXPECT_EQ(rows.back().dEnd, QDate(9999, 12, 31));
}

// Every row as it is filled in, field for field.
TEST(Quarters, EveryRowInOrder) {
  struct TRow {
    int year, quart;
    QDate begin, end;
    const char* list;
  };
  std::vector<TRow> expected = {
      {1996, 0, QDate(1996, 1, 1), QDate(1996, 12, 31), "1,2,3,4"},
      {1996, 3, QDate(1996, 1, 1), QDate(1996, 9, 30), "1,2,3"},
      {1996, 4, QDate(1996, 10, 1), QDate(1996, 12, 31), "4"},
  };
  // Each year from 1997 to 2000 holds the whole year, then its first half, then its second half.
  for (int y = 1997; y <= 2000; ++y) {
    expected.push_back({y, 0, QDate(y, 1, 1), QDate(y, 12, 31), "1,2,3,4"});
    expected.push_back({y, 2, QDate(y, 1, 1), QDate(y, 6, 30), "1,2"});
    expected.push_back({y, 4, QDate(y, 7, 1), QDate(y, 12, 31), "3,4"});
  }
  const std::vector<TRow> rest = {
      {2001, 0, QDate(2001, 1, 1), QDate(2001, 12, 31), "1,2,3,4"},
      {2001, 2, QDate(2001, 1, 1), QDate(2001, 6, 30), "1,2"},
      {2001, 4, QDate(2001, 7, 1), QDate(2001, 12, 31), "3,4"},
      {2001, 5, QDate(2001, 1, 1), QDate(2001, 3, 31), "1"},
      {2001, 6, QDate(2001, 4, 1), QDate(2001, 6, 30), "2"},
      {2001, 7, QDate(2001, 7, 1), QDate(2001, 9, 30), "3"},
      {2001, 8, QDate(2001, 10, 1), QDate(2001, 12, 31), "4"},
      {2001, 1, QDate(2001, 1, 1), QDate(2001, 9, 30), "1,2,3"},
      {2001, 3, QDate(2001, 4, 1), QDate(2001, 9, 30), "2,3"},
      {2001, 9, QDate(2001, 4, 1), QDate(2001, 12, 31), "2,3,4"},
      {9999, 0, QDate(2002, 1, 1), QDate(9999, 12, 31), "1,2,3,4"},
  };
  expected.insert(expected.end(), rest.begin(), rest.end());

  const auto& rows = QuarterRows();
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TRow& e = expected[i];
    EXPECT_EQ(rows[i].year, e.year) << i;
    EXPECT_EQ(rows[i].quart, e.quart) << i;
    EXPECT_EQ(rows[i].dBegin, e.begin) << i;
    EXPECT_EQ(rows[i].dEnd, e.end) << i;
    EXPECT_EQ(rows[i].qList, QString::fromLatin1(e.list)) << i;
    // Each row is also what a look-up of its year and code finds.
    const auto found = FindQuarter(e.year, e.quart);
    ASSERT_TRUE(found.has_value()) << i;
    EXPECT_EQ(found->qList, rows[i].qList) << i;
    EXPECT_EQ(QuarterPeriodText(e.year, e.quart),
              QString::number(e.year) + QStringLiteral(" (") +
                  QString::fromLatin1(e.list) + QStringLiteral(")"))
        << i;
  }
}

// Every row's dates cover exactly the quarters of its list.
TEST(Quarters, DatesMatchQuarterLists) {
  for (const TQuarterRow& r : QuarterRows()) {
    ASSERT_TRUE(r.dBegin.isValid() && r.dEnd.isValid()) << r.year << "/" << r.quart;
    const QStringList q = r.qList.split(QLatin1Char(','));
    // For a list such as 2,3, the first quarter 2 starts in month (2 - 1) * 3 + 1 = 4 and the last
    // quarter 3 ends in month 3 * 3 = 9, so April to September; the size check requires the list
    // to run without gaps.
    const int first = q.front().toInt(), last = q.back().toInt();
    EXPECT_EQ(q.size(), last - first + 1) << r.year << "/" << r.quart;
    EXPECT_EQ(r.dBegin.day(), 1);
    EXPECT_EQ(r.dBegin.month(), (first - 1) * 3 + 1) << r.year << "/" << r.quart;
    EXPECT_EQ(r.dEnd.month(), last * 3) << r.year << "/" << r.quart;
    EXPECT_EQ(r.dEnd.day(), r.dEnd.daysInMonth());
    // The row of later years is stored as 9999 but its dates begin in 2002, so its years are not
    // compared.
    if (r.year != 9999) {
      EXPECT_EQ(r.dBegin.year(), r.year);
      EXPECT_EQ(r.dEnd.year(), r.year);
    }
  }
}

TEST(Quarters, LookUpAndText) {
  const struct {
    int year, quart;
    const char* text;
  } cases[] = {
      {1996, 3, "1996 (1,2,3)"}, {1996, 4, "1996 (4)"},
      {1998, 2, "1998 (1,2)"},   {1998, 4, "1998 (3,4)"},
      {2001, 9, "2001 (2,3,4)"}, {2001, 5, "2001 (1)"},
      {2005, 0, "2005 (1,2,3,4)"},  // from the row of later years
      {2005, 5, "2005 (1,2,3,4)"},  // no row at all
      {1996, 2, "1996 (1,2,3,4)"},
  };
  // The last two cases have no row for their year and code, yet the caption still gives the full
  // year list.
  for (const auto& c : cases)
    EXPECT_EQ(QuarterPeriodText(c.year, c.quart), QString::fromLatin1(c.text));

  // A year beyond 2001 with code 0 lands on the row stored as 9999.
  const auto later = FindQuarter(2010, 0);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->year, 9999);
  const auto q3 = FindQuarter(2001, 3);
  ASSERT_TRUE(q3.has_value());
  EXPECT_EQ(q3->dBegin, QDate(2001, 4, 1));
  EXPECT_EQ(q3->dEnd, QDate(2001, 9, 30));
  // Code 7 exists only among the rows of 2001, so 1999 has no such row.
  EXPECT_FALSE(FindQuarter(1999, 7).has_value());
}

}  // namespace
