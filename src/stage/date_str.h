#pragma once
// Dates and lengths of work as packed integers.
//
// A packed date is year*10000 + month*100 + day (31.12.2003 is 20031231);
// 0 is the empty date. A packed period uses the same layout for a length:
// years*10000 + months*100 + days (1 year 2 months 20 days is 10220); a
// normalised period has days 0..29 and months 0..11. A value whose part
// above 10000 is 100 or more is taken for a date, a smaller one for a
// period. Two operands use calendar months as soon as one is a date, and
// 30-day months when both are periods.
//
// Nothing here throws or fails loudly: impossible requests give 0, and an
// impossible calendar date is reported through the optional result of
// PackedToDate, so outside data can be fed straight in.
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace DateStr {

using TPackedDate = std::int32_t;
using TPackedPeriod = std::int32_t;

inline constexpr TPackedDate kEmptyDate = 0;
// The platform's empty date value (30.12.1899) in packed form; the text
// exchange file reads an empty date as this value.
inline constexpr TPackedDate kNullDateValue = 18991230;

// Year part of a packed value below which it is a period.
inline constexpr int kFirstDateYear = 100;

// Is v a calendar date (year part 100 or more) rather than a period?
bool IsDate(std::int32_t v);
// Is v one of the two empty dates (0 or 18991230)?
bool IsEmptyDate(TPackedDate v);

// Fields of a packed value.
// v div 10000, clamped to -32767..32767.
int PackedYear(std::int32_t v);
// (v div 100) mod 100; 12 when v <= 0; above 12 read as 12; 0 stays 0.
int PackedMonth(std::int32_t v);
// v mod 100; 0 when v <= 0.
int PackedDay(std::int32_t v);
// v - (v mod 100) + 1.
std::int32_t FirstDayOfMonth(std::int32_t v);
// Builds a packed value from its parts (no checks).
constexpr std::int32_t Pack(int year, int month, int day) {
  return year * 10000 + month * 100 + day;
}

// Divisible by 4, not by 4000, and not by 100 unless by 400. Year 0 is not.
bool IsLeapYear(std::uint16_t year);
// Days in the month of v (PackedYear and PackedMonth rules); 0 for month 0.
std::uint8_t MonthLength(std::int32_t v);

// Calendar date -> packed date; a null or invalid date gives 0.
TPackedDate DateToPacked(const QDate& date);
// Packed date -> calendar date:
//   - a null QDate (the empty date) when the year, month or day part is 0,
//     and for 18991230, the packed form of the empty date value;
//   - std::nullopt when the parts make no calendar date (30 February, a
//     month of 13, a negative value, a year past 9999): this stands for the
//     invalid-date error, and the caller decides how to report it;
//   - the date otherwise.
std::optional<QDate> PackedToDate(TPackedDate v);

// Packed date -> "dd.mm.yyyy" with the given separator (day and month two
// digits, year as a decimal number); empty for 0 and 18991230.
QString PackedToText(TPackedDate v, QChar separator = QLatin1Char('.'));
// Text -> packed date: characters 1-2, 4-5 and 7-10 are day, month and year
// whatever the separators; all three must be integers, else false and out
// unchanged. An empty (blank) text gives 0. Day and month are not checked
// against their ranges (a file may hold 31/02/2005 and it is kept as is).
bool TextToPacked(const QString& text, TPackedDate& out);

// The date reached by adding a period to a date by the calendar
// (31.01.2003 + 1 month = 03.03.2003).
TPackedDate AddToDate(TPackedDate date, TPackedPeriod period);

// Days from the earlier to the later value, the first day not counted
// (order does not matter). 0 also for a count outside 1..65535.
std::uint16_t DaysBetween(std::int32_t a, std::int32_t b);

// Display of a work period's length: "ошибка" when end < begin; 1 day when
// both are equal; else StageCalc::PeriodLength written as 00л.05м.12д.
// or 01г.00м.00д.
QString PeriodText(TPackedDate begin, TPackedDate end);
// The same for the length column of the work-period list: empty when the
// list has no row or the row is an additional period (stageType 1).
QString PeriodText(TPackedDate begin, TPackedDate end, bool hasRow,
                   int stageType);
// "л." or "г." for a number of years (0 л., 1-4 г., 5-20 л., then by the
// last digit: 1-4 г., others л.).
QString YearSuffix(int years);

}  // namespace DateStr
