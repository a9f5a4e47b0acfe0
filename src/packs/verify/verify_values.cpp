// The small value helpers the checks of a pack share.
#include <cmath>

#include "packs/verify/verify_checks.h"
#include "stage/date_str.h"

namespace VerifyChecks {

// Rounding rather than truncating keeps 0.29, which is held as 0.28999… in a double, at 29
// kopecks.
qint64 Kopecks(double value) { return qint64(std::llround(value * 100.0)); }

QString MoneyText(qint64 kopecks) {
  // The sign is taken off before splitting, so -5 kopecks prints as "-0.05" rather than "0.-5".
  const qint64 a = kopecks < 0 ? -kopecks : kopecks;
  return (kopecks < 0 ? QStringLiteral("-") : QString()) + QString::number(a / 100) + QLatin1Char('.') +
         QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

bool NoDate(qint32 packed) { return DateStr::IsEmptyDate(packed); }

QString DateText(qint32 packed) {
  // packed holds yyyymmdd, so 20240315 prints as "15.03.2024".
  return QStringLiteral("%1.%2.%3")
      .arg(packed % 100, 2, 10, QLatin1Char('0'))
      .arg(packed / 100 % 100, 2, 10, QLatin1Char('0'))
      .arg(packed / 10000, 4, 10, QLatin1Char('0'));
}

}  // namespace VerifyChecks
