/*
 * Forms numbers and dates for display: the insurance number in groups of 3-3-3 and 2, registration
 * numbers zero-padded part by part, and a date with its month in the genitive.
 */
#include "codes/display_forms.h"

namespace Codes {

QString InsNumDisplay(const QString& digits) {
  // No number stays no number rather than a row of bare separators.
  if (QStringView(digits).trimmed().isEmpty()) return QString();
  QString out;
  out.reserve(14);
  // Short input is cut off without padding: "12345" gives "123-45- ".
  auto part = [&](qsizetype at, qsizetype n) {
    if (at < digits.size()) out.append(digits.constData() + at, qMin(n, digits.size() - at));
  };
  part(0, 3);
  out += QLatin1Char('-');
  part(3, 3);
  out += QLatin1Char('-');
  part(6, 3);
  out += QLatin1Char(' ');
  part(9, 2);
  return out;
}

QString RegNumDisplay(const QString& text) {
  const qsizetype first = text.indexOf(QLatin1Char('-'));
  const qsizetype second =
      first < 0 ? -1 : text.indexOf(QLatin1Char('-'), first + 1);
  // With fewer than two dashes the text is returned trimmed and unpadded.
  if (second < 0) return text.trimmed();
  const QString a = text.left(first).trimmed();
  const QString b = text.mid(first + 1, second - first - 1).trimmed();
  const QString c = text.mid(second + 1).trimmed();
  // Example: " 87-5-1234" gives "087-005-001234"; a part longer than its width is kept whole.
  return a.rightJustified(3, QLatin1Char('0')) + QLatin1Char('-') +
         b.rightJustified(3, QLatin1Char('0')) + QLatin1Char('-') +
         c.rightJustified(6, QLatin1Char('0'));
}

QString RegNumFromDigits(const QString& digits) {
  // There is no length check: the third part takes up to ten digits, and short input gives short
  // or empty parts.
  return digits.mid(0, 3) + QLatin1Char('-') + digits.mid(3, 3) +
         QLatin1Char('-') + digits.mid(6, 10);
}

QString MonthGenitive(int month) {
  static const char16_t* const kMonths[12] = {
      u"января", u"февраля", u"марта",    u"апреля",  u"мая",    u"июня",
      u"июля",   u"августа", u"сентября", u"октября", u"ноября", u"декабря"};
  if (month < 1 || month > 12) return QString();
  return QString::fromUtf16(kMonths[month - 1]);
}

QString DateInWords(const QDate& date) {
  if (!date.isValid()) return QString();
  // The day is set in quotes, followed by the genitive month and the year; day 5 of month 3 reads
  // "5" марта and then the year.
  return QLatin1Char('"') + QString::number(date.day()) +
         QStringLiteral("\" ") + MonthGenitive(date.month()) +
         QLatin1Char(' ') + QString::number(date.year());
}

}  // namespace Codes
