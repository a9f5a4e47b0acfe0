/*
 * Decides how one value is written into a field of a foreign table. Fit branches on the
 * destination type: it passes texts whole or cuts them to the width, turns numbers into stored
 * decimal text through RoundDecimal, and parses dates. For each change or refusal it also writes
 * the report sentence. RoundDecimal rounds on the digit string itself, using Increment to carry.
 * Quoted and Kind only shape report texts.
 */
#include "import/export_fit.h"

#include <QRegularExpression>

#include "person/card_values.h"

namespace ExportFit {

namespace {

QString Quoted(const QString& s) { return QStringLiteral("«") + s + QStringLiteral("»"); }

// Describes the field for refusal messages: its type code as a character, the width, and
// ",decimals" only when decimals is above zero. Width 10 with 2 decimals thus ends in "10,2".
QString Kind(const Dbf::TFieldDef& f) {
  QString k = QStringLiteral("%1 %2").arg(QChar(char16_t(char(f.type)))).arg(f.width);
  if (f.decimals > 0) k += QStringLiteral(",%1").arg(f.decimals);
  return k;
}

// Adds one to a string of decimal digits.
QString Increment(QString digits) {
  // Walks leftwards, turning each 9 into 0 until a digit can be raised. If all digits were 9, or
  // there were none, a leading 1 is added: "129" gives "130", "99" gives "100" and "" gives "1".
  int i = int(digits.size()) - 1;
  for (; i >= 0; --i) {
    if (digits[i] == QLatin1Char('9')) {
      digits[i] = QLatin1Char('0');
    } else {
      digits[i] = QChar(digits[i].unicode() + 1);
      return digits;
    }
  }
  return QLatin1Char('1') + digits;
}

}  // namespace

// The sign is taken off first and put back only on a nonzero result, so "-0.004" with 2 decimals
// gives "0.00". Trace "-12,345" with 2 decimals: whole "12", fraction "345", digits "1234",
// dropped "5", which sets rounded and raises the digits to "1235"; the result is "-12.35".
bool RoundDecimal(const QString& text, int decimals, QString& out, bool& rounded) {
  QString t = text.trimmed();
  rounded = false;
  bool negative = false;
  if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
    negative = t[0] == QLatin1Char('-');
    t.remove(0, 1);
  }
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  const int point = int(t.indexOf(QLatin1Char('.')));
  QString whole = point < 0 ? t : t.left(point), frac = point < 0 ? QString() : t.mid(point + 1);
  // A bare sign, "." or empty text has no digits. Any other character, such as a second sign or an
  // exponent, fails the check below.
  if (whole.isEmpty() && frac.isEmpty()) return false;
  for (const QString* part : {&whole, &frac})
    for (QChar c : *part)
      if (c.unicode() < '0' || c.unicode() > '9') return false;
  QString digits = whole + frac.left(decimals).leftJustified(decimals, QLatin1Char('0'));
  if (frac.size() > decimals) {
    const QString dropped = frac.mid(decimals);
    // Dropping only zeros, as in "1.230" with 2 decimals, leaves rounded false.
    rounded = dropped.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (dropped[0] >= QLatin1Char('5')) digits = Increment(digits);
  }
  while (digits.size() > decimals + 1 && digits[0] == QLatin1Char('0')) digits.remove(0, 1);
  // After leading zeros are stripped, padding keeps one digit before the point, so ".5" with 2
  // decimals gives "0.50".
  if (digits.size() < decimals + 1) digits = digits.rightJustified(decimals + 1, QLatin1Char('0'));
  QString result = decimals > 0 ? digits.left(digits.size() - decimals) + QLatin1Char('.') + digits.right(decimals)
                                : digits;
  const bool zero = !digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
  if (negative && !zero) result.prepend(QLatin1Char('-'));
  out = result;
  return true;
}

// Dates are first shown as dd.MM.yyyy, so text and number fields test that form.
TFit Fit(const Dbf::TFieldDef& dest, const QVariant& value, const QString& text) {
  using T = Dbf::TFieldType;
  TFit fit;
  const bool isDate = value.typeId() == QMetaType::QDate;
  const QString shown = isDate ? value.toDate().toString(QStringLiteral("dd.MM.yyyy")) : text;
  auto refuse = [&](const QString& why) {
    fit.outcome = TOutcome::Refused;
    fit.why = why;
    return fit;
  };
  switch (dest.type) {
    case T::Char: {
      fit.text = shown;
      if (shown.size() <= dest.width) return fit;
      // A date cut short is no date: it is left out, not cut.
      if (isDate) return refuse(QStringLiteral("%1 не помещается (%2), не записано").arg(shown, Kind(dest)));
      fit.outcome = TOutcome::Cut;
      fit.text = shown.left(dest.width);
      fit.why = QStringLiteral("%1 обрезано до %2").arg(Quoted(shown), Quoted(fit.text));
      return fit;
    }
    case T::Num:
    case T::Float: {
      if (isDate) return refuse(QStringLiteral("%1 не число, не записано").arg(shown));
      QString number;
      bool rounded = false;
      if (!RoundDecimal(shown, dest.decimals, number, rounded))
        return refuse(QStringLiteral("%1 не число, не записано").arg(Quoted(shown)));
      // The width check counts the sign and the point, since the number is the stored text.
      if (number.size() > dest.width)
        return refuse(QStringLiteral("%1 не помещается (%2), не записано").arg(shown.trimmed(), Kind(dest)));
      fit.text = number;
      if (rounded) {
        fit.outcome = TOutcome::Rounded;
        fit.why = QStringLiteral("%1 округлено до %2").arg(shown.trimmed(), number);
      }
      return fit;
    }
    case T::Date: {
      // A date field takes a QDate as it is, or else parses the text; fit.text stays empty here.
      fit.date = isDate ? value.toDate() : Person::ParseDateText(shown.trimmed());
      if (!fit.date.isValid()) return refuse(QStringLiteral("%1 не дата, не записано").arg(Quoted(shown)));
      return fit;
    }
    // Any other field type gets the text unchanged, and the outcome stays Whole.
    default:
      fit.text = shown;
      return fit;
  }
}

}  // namespace ExportFit
