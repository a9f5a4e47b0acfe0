/*
 * Pins DateStr's handling of dates packed as one integer YYYYMMDD and of periods packed as
 * years*10000 + months*100 + days. For example, AddToDate(20030115, 10220) adds 1 year, 2 months
 * and 20 days: 20040115, then 20040315, then 20040404. The tests cover the leap-year rule, the
 * field accessors and their clamping, and the split into empty, invalid and valid values on
 * conversion to QDate. They also cover text in both directions, date arithmetic cross-checked
 * against QDate, Russian period captions, and a sweep of odd values that must neither crash nor
 * leave their ranges.
 */
#include "stage/date_str.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <climits>
#include <random>
#include <vector>

using namespace DateStr;

namespace {

TEST(DateStrLeapYear, Rules) {
  const struct {
    int year;
    bool leap;
  } cases[] = {{2000, true}, {1900, false}, {2004, true}, {2003, false},
               {4000, false}, {8000, false}, {2400, true}, {0, false},
               {1996, true}, {2100, false}};
  // Beyond the 4/100/400 rule, multiples of 4000 are expected to be common years, and year 0 is
  // not leap.
  for (const auto& c : cases)
    EXPECT_EQ(IsLeapYear(static_cast<std::uint16_t>(c.year)), c.leap)
        << c.year;
}

TEST(DateStrFields, Accessors) {
  // A zero or negative value and a month field above 12 all read as month 12, while a month field
  // of 00 reads as 0; PackedYear clamps to ±32767.
  EXPECT_EQ(PackedMonth(0), 12);
  EXPECT_EQ(PackedMonth(-20030515), 12);
  EXPECT_EQ(PackedMonth(20031500), 12);  // month part above 12 reads as 12
  EXPECT_EQ(PackedMonth(20030015), 0);
  EXPECT_EQ(PackedMonth(20030515), 5);
  EXPECT_EQ(PackedDay(0), 0);
  EXPECT_EQ(PackedDay(-20030515), 0);
  EXPECT_EQ(PackedDay(20030515), 15);
  EXPECT_EQ(PackedYear(400000000), 32767);
  EXPECT_EQ(PackedYear(-400000000), -32767);
  EXPECT_EQ(PackedYear(20030515), 2003);
  EXPECT_EQ(FirstDayOfMonth(20030515), 20030501);
  EXPECT_EQ(FirstDayOfMonth(10220), 10201);
  // Year 100 is the smallest year IsDate accepts here: 1000101 passes, while 990101 and 10220 do
  // not.
  EXPECT_TRUE(IsDate(1000101));
  EXPECT_FALSE(IsDate(990101));
  EXPECT_FALSE(IsDate(10220));
}

TEST(DateStrFields, MonthLength) {
  const struct {
    std::int32_t v;
    int days;
  } cases[] = {{20040200, 29}, {20030200, 28}, {20031300, 31}, {20030000, 0},
               {20030400, 30}, {20001115, 30}, {19000200, 28}, {0, 31}};
  // Month 13 is given 31 days and month 0 none; value 0 reads as month 12 and so gets 31; 1900 is
  // a common year, so its February has 28 days.
  for (const auto& c : cases) EXPECT_EQ(MonthLength(c.v), c.days) << c.v;
}

TEST(DateStrConvert, PackedToDate) {
  enum Kind { Empty, Invalid, Valid };
  const struct {
    TPackedDate v;
    Kind kind;
  } cases[] = {
      {0, Empty},          {20030015, Empty},    {20030100, Empty},
      {kNullDateValue, Empty},
      {101, Empty},        {20030230, Invalid},  {20030229, Invalid},
      {20031301, Invalid}, {20030132, Invalid},  {-20030101, Invalid},
      {100000101, Invalid}, {20040229, Valid},   {20031231, Valid},
      {10101, Valid},      {99991231, Valid},
  };
  // Empty values (zero, a day or month of 00, tiny values, kNullDateValue) give a present but null
  // QDate; impossible days, months or years give nullopt; valid values must pack back to the same
  // integer.
  for (const auto& c : cases) {
    const std::optional<QDate> d = PackedToDate(c.v);
    switch (c.kind) {
      case Empty:
        ASSERT_TRUE(d.has_value()) << c.v;
        EXPECT_TRUE(d->isNull()) << c.v;
        break;
      case Invalid:
        EXPECT_FALSE(d.has_value()) << c.v;
        break;
      case Valid:
        ASSERT_TRUE(d.has_value()) << c.v;
        ASSERT_TRUE(d->isValid()) << c.v;
        EXPECT_EQ(DateToPacked(*d), c.v);
        break;
    }
  }
}

TEST(DateStrConvert, DateToPacked) {
  EXPECT_EQ(DateToPacked(QDate(2003, 12, 31)), 20031231);
  EXPECT_EQ(DateToPacked(QDate(1996, 1, 5)), 19960105);
  // A null QDate packs to 0, the empty value.
  EXPECT_EQ(DateToPacked(QDate()), 0);
}

TEST(DateStrConvert, Text) {
  EXPECT_EQ(PackedToText(20030105), "05.01.2003");
  EXPECT_EQ(PackedToText(20031231, QLatin1Char('/')), "31/12/2003");
  // Years of other than four digits keep their own width.
  EXPECT_EQ(PackedToText(9991231), "31.12.999");
  EXPECT_EQ(PackedToText(99990101), "01.01.9999");
  EXPECT_EQ(PackedToText(10000101), "01.01.1000");
  EXPECT_EQ(PackedToText(0), "");
  EXPECT_EQ(PackedToText(kNullDateValue), "");

  const struct {
    const char* text;
    bool ok;
    TPackedDate value;
  } cases[] = {
      {"05.01.2003", true, 20030105}, {"31/02/2005", true, 20050231},
      {"31-12-1999", true, 19991231}, {"", true, 0},
      {"   ", true, 0},               {"ab.01.2003", false, 0},
      {"01.xx.2003", false, 0},       {"1.1.2003", false, 0},
      {"01.01.", false, 0},
  };
  // TextToPacked needs a two-digit day and month and a four-digit year. Any separator works and
  // the calendar is not checked (31/02/2005 gives 20050231); blank input succeeds with 0.
  for (const auto& c : cases) {
    // 4242 shows that out is left untouched when parsing fails.
    TPackedDate out = 4242;
    EXPECT_EQ(TextToPacked(QString::fromLatin1(c.text), out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : 4242) << c.text;
  }
}

TEST(DateStrArithmetic, AddToDate) {
  const struct {
    TPackedDate date;
    TPackedPeriod period;
    TPackedDate result;
  } cases[] = {
      {20030115, 10220, 20040404}, {20030131, 100, 20030303},
      {20031231, 1, 20040101},     {20040229, 10000, 20050301},
      {20031115, 200, 20040115},   {20031215, 0, 20031215},
      {20030101, 10000, 20040101}, {20030228, 1, 20030301},
      {20040228, 1, 20040229},     {20030110, 45, 20030224},
      // An impossible date runs over into the next month instead of failing.
      {20030231, 0, 20030303},
  };
  // 20030131 + 100: one month gives 31 February, which runs 3 days past the 28th to 20030303.
  // 20030110 + 45 counts real days: 21 days reach 31 January and 24 more reach 24 February.
  for (const auto& c : cases)
    EXPECT_EQ(AddToDate(c.date, c.period), c.result)
        << c.date << " + " << c.period;
}

TEST(DateStrArithmetic, DaysBetween) {
  const struct {
    std::int32_t a, b;
    int days;
  } cases[] = {
      {20030101, 20030101, 0},  {20030102, 20030101, 1},
      {20030101, 20030102, 1},  {20030115, 20030315, 59},
      {20021215, 20030101, 17}, {20040215, 20040315, 29},
      {20030201, 20030301, 28},
      {10001, 10101, 30},  // two periods count 30-day months
      {18000101, 20030101, 0},  // beyond 65535 days
  };
  // The result is the absolute difference, the same in either order.
  for (const auto& c : cases)
    EXPECT_EQ(DaysBetween(c.a, c.b), c.days) << c.a << " " << c.b;
}

TEST(DateStrArithmetic, DaysBetweenAgreesWithCalendar) {
  // A fixed seed keeps the 2000 random pairs, spread over 1900–2100 with gaps of up to 3000 days,
  // identical on every run.
  std::mt19937 gen(20030101);
  std::uniform_int_distribution<qint64> day(QDate(1900, 1, 1).toJulianDay(),
                                            QDate(2100, 12, 31).toJulianDay());
  std::uniform_int_distribution<int> gap(0, 3000);
  for (int i = 0; i < 2000; ++i) {
    const QDate a = QDate::fromJulianDay(day(gen));
    const QDate b = a.addDays(gap(gen));
    EXPECT_EQ(DaysBetween(DateToPacked(a), DateToPacked(b)), a.daysTo(b))
        << a.toString(Qt::ISODate).toStdString() << " "
        << b.toString(Qt::ISODate).toStdString();
  }
  const QDate start(2000, 1, 1);
  // 65535 is the largest difference returned; one day more gives 0.
  EXPECT_EQ(DaysBetween(DateToPacked(start), DateToPacked(start.addDays(65535))),
            65535);
  EXPECT_EQ(DaysBetween(DateToPacked(start), DateToPacked(start.addDays(65536))),
            0);
}

TEST(DateStrText, PeriodText) {
  const struct {
    TPackedDate begin, end;
    const char* text;
  } cases[] = {
      {20030101, 20031231, "01г.00м.00д."},
      {20030101, 20030612, "00л.05м.12д."},
      {20030510, 20030510, "00л.00м.01д."},
      {20030511, 20030510, "ошибка"},
      {19800101, 20001231, "21г.00м.00д."},
      {19920101, 20021231, "11л.00м.00д."},
      {19980101, 20021231, "05л.00м.00д."},
      {19000101, 20231231, "124г.00м.00д."},
  };
  // Both ends count, so a single day gives 01д. and a full calendar year gives one year; a begin
  // after the end yields the error word. The year suffix follows YearSuffix.
  for (const auto& c : cases)
    EXPECT_EQ(PeriodText(c.begin, c.end), QString::fromUtf8(c.text))
        << c.begin << "-" << c.end;
  // With the extra arguments false, 0 and true, 1 the text is empty; only true, 0 returns the same
  // text as the default call.
  EXPECT_EQ(PeriodText(20030101, 20031231, false, 0), "");
  EXPECT_EQ(PeriodText(20030101, 20031231, true, 1), "");
  EXPECT_EQ(PeriodText(20030101, 20031231, true, 0),
            QString::fromUtf8("01г.00м.00д."));
}

TEST(DateStrText, YearSuffix) {
  const QString l = QString::fromUtf8("л."), g = QString::fromUtf8("г.");
  const struct {
    int years;
    QString suffix;
  } cases[] = {{0, l},  {1, g},  {2, g},  {4, g},  {5, l},   {11, l},
               {14, l}, {20, l}, {21, g}, {24, g}, {25, l},  {30, l},
               {31, g}, {44, g}, {99, l}, {101, g}, {112, g}};
  // Counts ending in 1 to 4 take г., while the teens 11 to 14 and all other counts take л.; 101
  // and 112 are expected to take г.
  for (const auto& c : cases) EXPECT_EQ(YearSuffix(c.years), c.suffix) << c.years;
}

// Imports and auto-correction feed outside values: nothing may crash, hang
// or answer out of its range, whatever the bits.
TEST(DateStrRobustness, OddValues) {
  const std::vector<std::int32_t> odd = {
      0, 1, -1, 99, 100, 1231, 18991230, 20030000, 20030099, 20039931,
      20031300, 20030231, 99999999, -20030101, INT_MAX, INT_MIN, 10000,
      2147480000, -2147480000, 990229};
  // Every value is tried against all 20, in both roles, so each inner check runs 400 times.
  for (std::int32_t a : odd) {
    const std::optional<QDate> d = PackedToDate(a);
    if (d && d->isValid()) {
      EXPECT_EQ(DateToPacked(*d), a);
    }
    EXPECT_LE(MonthLength(a), 31);
    EXPECT_GE(PackedMonth(a), 0);
    EXPECT_LE(PackedMonth(a), 12);
    for (std::int32_t b : odd) {
      EXPECT_EQ(DaysBetween(a, b), DaysBetween(b, a));
      (void)AddToDate(a, b);
      EXPECT_FALSE(PeriodText(a, b).isEmpty());
    }
  }
}

}  // namespace
