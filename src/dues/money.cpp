/*
 * Converts between text and integer kopecks without floating point. Parse does the reading,
 * ParseOr0 wraps it with a 0 fallback, and Text writes the two-decimal form.
 */
#include "dues/money.h"

#include <limits>

namespace Money {

bool Parse(const QString& text, qint64& kopecks) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  int i = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    ++i;
  }
  qint64 whole = 0;
  int digits = 0;
  for (; i < t.size() && t[i].isDigit(); ++i, ++digits) {
    // Stops before whole*10 + 9 could pass max/100, so whole*100 + 99 below never overflows.
    if (whole > (std::numeric_limits<qint64>::max() / 100 - 9) / 10) return false;
    whole = whole * 10 + t[i].digitValue();
  }
  qint64 cents = 0;
  int decimals = 0;
  if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
    for (++i; i < t.size() && t[i].isDigit(); ++i, ++decimals) {
      if (decimals >= 2) return false;
      cents = cents * 10 + t[i].digitValue();
    }
  }
  // Trailing text fails, as does a lone sign or separator. "5." and ".5" pass, giving 500 and 50.
  if (i != t.size() || digits + decimals == 0) return false;
  // A single decimal counts as tenths: "1234,5" gives cents 5, scaled to 50, for 123450 in all.
  if (decimals == 1) cents *= 10;
  const qint64 v = whole * 100 + cents;
  kopecks = negative ? -v : v;
  return true;
}

qint64 ParseOr0(const QString& text) {
  qint64 v = 0;
  return Parse(text, v) ? v : 0;
}

QString Text(qint64 kopecks, QChar separator) {
  const bool negative = kopecks < 0;
  // Split before negating so that the smallest value cannot overflow.
  qint64 whole = kopecks / 100, cents = kopecks % 100;
  if (negative) {
    whole = -whole;
    cents = -cents;
  }
  return (negative ? QStringLiteral("-") : QString()) + QString::number(whole) + separator +
         QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
}

}  // namespace Money
