#include "stage/date_str.h"

#include <algorithm>

#include "stage/stage_calc_periods.h"

namespace DateStr {
namespace {

constexpr std::uint8_t kMonthDays[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// Parts of a packed value with C division (truncating toward zero).
int YearPart(std::int64_t v) { return static_cast<int>(v / 10000); }
int MonthPart(std::int64_t v) { return static_cast<int>(v % 10000 / 100); }
int DayPart(std::int64_t v) { return static_cast<int>(v % 100); }

// First day of the month after the month of cur. Month parts of 12 and more
// all roll over to January, so that a walk over odd values always ends.
std::int64_t NextMonth(std::int64_t cur) {
  const std::int64_t year = cur / 10000;
  const std::int64_t month = cur / 100 % 100;
  if (month >= 12) return (year + 1) * 10000 + 101;
  return year * 10000 + (month + 1) * 100 + 1;
}

}  // namespace

bool IsDate(std::int32_t v) { return v / 10000 >= kFirstDateYear; }

bool IsEmptyDate(TPackedDate v) { return v == kEmptyDate || v == kNullDateValue; }

int PackedYear(std::int32_t v) {
  return std::clamp(v / 10000, -32767, 32767);
}

int PackedMonth(std::int32_t v) {
  if (v <= 0) return 12;
  const int m = static_cast<std::uint8_t>(v / 100 % 100);
  return m > 12 ? 12 : m;
}

int PackedDay(std::int32_t v) { return v <= 0 ? 0 : v % 100; }

std::int32_t FirstDayOfMonth(std::int32_t v) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(v) - v % 100 + 1);
}

bool IsLeapYear(std::uint16_t year) {
  return year % 4 == 0 && year % 4000 != 0 &&
         (year % 100 != 0 || year % 400 == 0);
}

std::uint8_t MonthLength(std::int32_t v) {
  const auto year = static_cast<std::uint16_t>(PackedYear(v));
  return kMonthDays[IsLeapYear(year) ? 1 : 0][PackedMonth(v)];
}

TPackedDate DateToPacked(const QDate& date) {
  if (!date.isValid()) return kEmptyDate;
  return static_cast<TPackedDate>(
      Pack(date.year(), date.month(), date.day()));
}

std::optional<QDate> PackedToDate(TPackedDate v) {
  const int y = YearPart(v), m = MonthPart(v), d = DayPart(v);
  if (y == 0 || m == 0 || d == 0) return QDate();
  // 30.12.1899 is how the empty date value comes back from files that
  // stored it as a day count of zero.
  if (v == kNullDateValue) return QDate();
  // The calendar of the stored data runs from year 1 to 9999; anything else,
  // like 30 February, is an impossible date rather than an empty one.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return std::nullopt;
  if (!QDate::isValid(y, m, d)) return std::nullopt;
  return QDate(y, m, d);
}

QString PackedToText(TPackedDate v, QChar separator) {
  if (IsEmptyDate(v)) return QString();
  const int d = DayPart(v), m = MonthPart(v), y = YearPart(v);
  if (d >= 0 && m >= 0 && y >= 0) {
    // Written by hand: every document's dates pass here.
    char16_t text[16];
    int n = 0;
    auto two = [&](int x) {
      text[n++] = char16_t(u'0' + x / 10);
      text[n++] = char16_t(u'0' + x % 10);
    };
    two(d);
    text[n++] = separator.unicode();
    two(m);
    text[n++] = separator.unicode();
    char16_t year[10];
    int k = 0;
    for (int rest = y; k == 0 || rest > 0; rest /= 10) year[k++] = char16_t(u'0' + rest % 10);
    while (k > 0) text[n++] = year[--k];
    return QString(reinterpret_cast<const QChar*>(text), n);
  }
  return QStringLiteral("%1%2%3%4%5")
      .arg(DayPart(v), 2, 10, QLatin1Char('0'))
      .arg(separator)
      .arg(MonthPart(v), 2, 10, QLatin1Char('0'))
      .arg(separator)
      .arg(YearPart(v));
}

bool TextToPacked(const QString& text, TPackedDate& out) {
  if (text.trimmed().isEmpty()) {
    out = kEmptyDate;
    return true;
  }
  bool okD = false, okM = false, okY = false;
  const int d = text.mid(0, 2).toInt(&okD);
  const int m = text.mid(3, 2).toInt(&okM);
  const int y = text.mid(6, 4).toInt(&okY);
  if (!okD || !okM || !okY) return false;
  out = static_cast<TPackedDate>(Pack(y, m, d));
  return true;
}

TPackedDate AddToDate(TPackedDate date, TPackedPeriod period) {
  // Worked in 64 bits: outside values must not overflow on the way.
  std::int64_t days = DayPart(period);
  std::int64_t months = MonthPart(period);
  std::int64_t years = YearPart(period);
  days += PackedDay(date);
  const int ownLength = MonthLength(date);
  if (days > ownLength) {
    days -= ownLength;
    ++months;
  }
  months += PackedMonth(date);
  years += PackedYear(date);
  years += months / 12;
  months %= 12;
  if (months <= 0) {
    // Only a negative period can take the month below zero; keep 1..12.
    months += 12;
    --years;
  }
  std::int64_t year = years, month = months;
  for (;;) {
    const auto length = MonthLength(static_cast<std::int32_t>(
        std::clamp<std::int64_t>(year * 10000 + month * 100, INT32_MIN, INT32_MAX)));
    if (length == 0 || days <= length) break;
    days -= length;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return static_cast<TPackedDate>(year * 10000 + month * 100 + days);
}

std::uint16_t DaysBetween(std::int32_t a, std::int32_t b) {
  const std::int32_t hi = std::max(a, b);
  const std::int32_t lo = std::min(a, b);
  const bool calendar = IsDate(a) || IsDate(b);
  std::int64_t count = 1 - PackedDay(lo);
  std::int64_t cur = FirstDayOfMonth(lo);
  const std::int64_t hiYearMonth = hi / 100;
  while (cur < hi) {
    if (cur / 100 == hiYearMonth) {
      count += PackedDay(hi) - 1;
      break;
    }
    count += calendar ? MonthLength(static_cast<std::int32_t>(cur)) : 30;
    // The last step takes away at most one day: past this the count can no
    // longer come back into range, so a wild pair of values ends early.
    if (count > 65536) return 0;
    cur = NextMonth(cur);
  }
  if (count < 1 || count > 65535) return 0;
  return static_cast<std::uint16_t>(count);
}

QString YearSuffix(int years) {
  const QString l = QStringLiteral("л."), g = QStringLiteral("г.");
  if (years <= 0) return l;
  if (years <= 4) return g;
  if (years <= 20) return l;
  const int last = years % 10;
  return (last >= 1 && last <= 4) ? g : l;
}

QString PeriodText(TPackedDate begin, TPackedDate end) {
  if (end < begin) return QStringLiteral("ошибка");
  const TPackedPeriod length =
      begin == end ? 1 : StageCalc::PeriodLength(begin, end);
  const int years = YearPart(length);
  const int months = MonthPart(length);
  const int days = DayPart(length);
  return QStringLiteral("%1%2%3м.%4д.")
      .arg(years, 2, 10, QLatin1Char('0'))
      .arg(YearSuffix(years))
      .arg(months, 2, 10, QLatin1Char('0'))
      .arg(days, 2, 10, QLatin1Char('0'));
}

QString PeriodText(TPackedDate begin, TPackedDate end, bool hasRow,
                   int stageType) {
  if (!hasRow || stageType == 1) return QString();
  return PeriodText(begin, end);
}

}  // namespace DateStr
