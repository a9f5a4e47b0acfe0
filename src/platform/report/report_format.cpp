/*
 * Turns a value's raw text into the text a form prints: Apply hands each format to its own helper.
 * Amounts are parsed into whole kopecks and rebuilt from integers, with Grouped putting a space
 * between thousands. Dates are read by fixed positions and checked with QDate. Each helper returns
 * the input unchanged when it cannot read it.
 */
#include "platform/report/report_format.h"

#include <QDate>

namespace {

// Kopecks from a decimal text with "." or "," and at most 2 decimals
// (further decimals round half away from zero). False when not a number.
bool ParseKopecks(const QString& text, qint64& out) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  // A sign is read first. The digit count covers both sides of the separator, so "." or "-" alone
  // is refused, while ".5" reads as 50 kopecks.
  if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
  qint64 whole = 0;
  int digits = 0;
  for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
    // Stops near 9e15 whole units, so the later *10 and *100 stay within qint64.
    if (whole > 9'000'000'000'000'000LL / 100 / 10) return false;
    whole = whole * 10 + t[i].digitValue();
  }
  qint64 fraction = 0;
  int decimals = 0;
  bool roundUp = false;
  if (i < t.size() && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
    for (++i; i < t.size() && t[i].isDigit(); ++i, ++digits) {
      // Only the third decimal decides the rounding, and later digits are consumed but ignored:
      // "1234.567" gives 123400 + 56 + 1 = 123457 kopecks.
      if (decimals < 2) fraction = fraction * 10 + t[i].digitValue(), ++decimals;
      else if (decimals++ == 2) roundUp = t[i].digitValue() >= 5;
    }
  }
  if (i != t.size() || digits == 0) return false;
  for (int d = std::min(decimals, 2); d < 2; ++d) fraction *= 10;
  out = whole * 100 + fraction + (roundUp ? 1 : 0);
  if (negative) out = -out;
  return true;
}

QString Grouped(qint64 value) {
  const QString digits = QString::number(value < 0 ? -value : value);
  QString out;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A space goes where the digits still to come are a multiple of three: 1234567 gives "1 234
    // 567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += QLatin1Char(' ');
    out += digits[i];
  }
  return value < 0 ? QLatin1Char('-') + out : out;
}

QString Money(const QString& value) {
  qint64 k = 0;
  if (!ParseKopecks(value, k)) return value;
  const qint64 a = k < 0 ? -k : k;
  // For -123450 kopecks the cents are '5' and '0' and the whole part is 1234, so the result is "-1
  // 234,50".
  const QChar cents[2] = {QLatin1Char(char('0' + a % 100 / 10)), QLatin1Char(char('0' + a % 10))};
  return (k < 0 ? QStringLiteral("-") : QString()) + Grouped(a / 100) + QLatin1Char(',') + QString(cents, 2);
}

QString Roubles(const QString& value) {
  qint64 k = 0;
  if (!ParseKopecks(value, k)) return value;
  const qint64 a = k < 0 ? -k : k;
  // Adding 50 before dividing rounds halves away from zero on the absolute value: 123450 gives
  // 1235, and 150 gives 2.
  const qint64 r = (a + 50) / 100;
  return Grouped(k < 0 ? -r : r);
}

// The number of the digits at [at, at + n), or -1 when any is no digit.
int Digits(const QString& t, int at, int n) {
  int v = 0;
  for (int i = at; i < at + n; ++i) {
    const char16_t c = t[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    v = v * 10 + (c - u'0');
  }
  return v;
}

QString TwoDigitsDot(int v) {
  return QString(QLatin1Char(char('0' + v / 10))) + QLatin1Char(char('0' + v % 10)) + QLatin1Char('.');
}

QString DateText(const QString& value) {
  const QString t = value.trimmed();
  if (t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("18991230")) return QString();
  // Every date of every printed form passes here: digits at their places
  // are read directly, anything else as the formats say.
  int y = -1, m = -1, dd = -1;
  // Positional read: "20050105" gives 2005, 1 and 5. A non-digit in a field leaves that field at
  // -1.
  if (t.size() == 8) {
    y = Digits(t, 0, 4), m = Digits(t, 4, 2), dd = Digits(t, 6, 2);
  } else if (t.size() == 10 && t[4] == QLatin1Char('-')) {
    if (t[7] == QLatin1Char('-')) y = Digits(t, 0, 4), m = Digits(t, 5, 2), dd = Digits(t, 8, 2);
  } else if (t.size() == 10 && (t[2] == QLatin1Char('.') || t[2] == QLatin1Char('/')) && t[5] == t[2]) {
    dd = Digits(t, 0, 2), m = Digits(t, 3, 2), y = Digits(t, 6, 4);
  }
  if (y > 0 && m >= 0 && dd >= 0) {
    const QDate d(y, m, dd);
    // A fully numeric date that QDate rejects, such as month 13, comes back as it came.
    if (!d.isValid()) return value;
    return TwoDigitsDot(dd) + TwoDigitsDot(m) + QString::number(y).rightJustified(4, QLatin1Char('0'));
  }
  // Reached when a field held a non-digit or the year read as 0. Qt parses with the format its
  // separators suggest.
  QDate d;
  if (t.size() == 8 && t.toInt() > 0) d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
  else if (t.size() == 10 && t[4] == QLatin1Char('-')) d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
  else if (t.size() == 10 && t[2] == QLatin1Char('.')) d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
  else if (t.size() == 10 && t[2] == QLatin1Char('/')) d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : value;
}

QString InsuranceNumber(const QString& value) {
  const QString t = value.trimmed();
  if (t.size() != 11) return value;
  for (QChar c : t)
    if (!c.isDigit()) return value;
  return t.left(3) + '-' + t.mid(3, 3) + '-' + t.mid(6, 3) + ' ' + t.mid(9, 2);
}

}  // namespace

QString ReportFormat::Apply(TReportFormat format, const QString& value) {
  switch (format) {
    case TReportFormat::None: return value;
    case TReportFormat::Money: return Money(value);
    case TReportFormat::Roubles: return Roubles(value);
    case TReportFormat::Date: return DateText(value);
    case TReportFormat::InsuranceNumber: return InsuranceNumber(value);
    case TReportFormat::Upper: return value.toUpper();
    case TReportFormat::NonZero: {
      qint64 k = 0;
      // Blank only for a number worth zero kopecks, so "0.001" also vanishes; a non-number is
      // kept.
      return ParseKopecks(value, k) && k == 0 ? QString() : value;
    }
  }
  return value;
}
