/*
 * Pads texts, reads numbers written with a chosen decimal separator, and writes doubles with fixed
 * decimals, rounding half away from zero, without using the process locale. Parsing checks the
 * grammar by hand, rebuilds the text in C form and hands it to std::from_chars. Formatting gets
 * the rounded digits from ScaledDigits, splits them into integer and fractional parts and pads the
 * integer part to the width.
 */
#include "codes/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Codes {

QString FillRight(const QString& text, int length, QChar ch) {
  if (text.size() >= length) return text;
  return text + QString(length - text.size(), ch);
}

QString FillLeft(const QString& text, int length, QChar ch) {
  if (text.size() >= length) return text;
  return QString(length - text.size(), ch) + text;
}

bool TextToNumber(const QString& text, QChar separator, double& target) {
  // Rebuilt in the C form and read with from_chars, which ignores the
  // process locale: the result must not depend on the user's settings.
  const QString t = text.trimmed();
  std::string c;
  c.reserve(t.size());
  qsizetype i = 0;
  const qsizetype n = t.size();
  // A plus sign adds nothing to the C form.
  const auto takeSign = [&]() {
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
      if (t[i] == QLatin1Char('-')) c += '-';
      ++i;
    }
  };
  const auto takeDigits = [&]() {
    int count = 0;
    while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
      c += char(t[i].unicode());
      ++i;
      ++count;
    }
    return count;
  };
  takeSign();
  int mantissaDigits = takeDigits();
  // Only the given separator is accepted: with ',' the text "1,5" becomes "1.5", while "1.5" stops
  // at the '.' and is rejected by the end check.
  if (i < n && t[i] == separator) {
    c += '.';
    ++i;
    mantissaDigits += takeDigits();
  }
  // At least one digit must stand on either side of the separator: ",5" reads as 0.5, but "-", ","
  // and "" fail.
  if (mantissaDigits == 0) return false;
  if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    c += 'e';
    ++i;
    takeSign();
    // An exponent letter needs digits after it, so "1e" and "1e+" fail.
    if (takeDigits() == 0) return false;
  }
  if (i != n) return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
  // A value out of double range makes from_chars report an error, so false is returned and target
  // keeps its old value.
  if (ec != std::errc() || end != c.data() + c.size()) return false;
  target = value;
  return true;
}

double TextToNumberOrZero(const QString& text, QChar separator) {
  double value = 0;
  // A failed parse and a written "0" both give 0.
  return TextToNumber(text, separator, value) ? value : 0.0;
}

namespace {

// The digits of |value| * 10^decimals rounded half away from zero, taken
// from the value's first 15 significant digits so that a written 1.005
// comes out as 1.01, as an accountant expects.
std::string ScaledDigits(double value, int decimals) {
  char buf[64];
  // Scientific form with 14 decimals gives 15 significant digits. Example 1.005 with decimals 2:
  // digits "100500000000000", exponent 0, kept 3, digits[3] is '5', so "100" rounds up to "101".
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, 14);
  const std::string sci(buf, res.ptr);  // d.dddddddddddddde±x
  const std::size_t ePos = sci.find('e');
  std::string digits = sci.substr(0, 1) + sci.substr(2, ePos - 2);
  const int exponent = std::stoi(sci.substr(ePos + 1));
  // Significant digits that stay in front of the cut.
  const long long kept = static_cast<long long>(exponent) + 1 + decimals;
  // Fewer than zero digits kept means the value is below half a unit of the last place. With kept
  // 0 the first digit decides: 0.006 with decimals 2 has exponent -3, kept 0, first digit '6', so
  // the result is "1" (0.01).
  if (kept < 0 || (kept == 0 && digits[0] < '5')) return "0";
  std::string out;
  if (kept == 0) {
    out = "1";
  } else {
    const bool roundUp = static_cast<std::size_t>(kept) < digits.size() &&
                         digits[kept] >= '5';
    if (static_cast<std::size_t>(kept) <= digits.size())
      out = digits.substr(0, kept);
    else
      out = digits + std::string(kept - digits.size(), '0');
    if (roundUp) {
      int pos = static_cast<int>(out.size()) - 1;
      while (pos >= 0 && out[pos] == '9') out[pos--] = '0';
      if (pos >= 0)
        ++out[pos];
      else
        out.insert(out.begin(), '1');
    }
  }
  const std::size_t nz = out.find_first_not_of('0');
  return nz == std::string::npos ? "0" : out.substr(nz);
}

}  // namespace

QString NumberToText(double value, QChar separator, int width, int decimals,
                     bool stripZeros) {
  if (decimals < 0) decimals = 0;
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF")
                                          : QStringLiteral("INF");
  // Example: width 8 and decimals 2 leave 5 integer positions before the separator.
  const int intZeros = width > decimals + 1 ? width - decimals - 1 : 0;
  std::string digits = ScaledDigits(value, decimals);
  // The sign is dropped when rounding gives zero, so -0.001 with 2 decimals does not print as
  // negative.
  const bool negative = value < 0 && digits != "0";
  // Example: digits "5" with decimals 2 becomes "005", giving integer part "0" and fraction "05".
  // For -3.14159, ',', 8, 2 the digits "314" give "-00003,14".
  if (digits.size() < static_cast<std::size_t>(decimals) + 1)
    digits.insert(0, decimals + 1 - digits.size(), '0');
  std::string intPart = digits.substr(0, digits.size() - decimals);
  const std::string fracPart = digits.substr(digits.size() - decimals);
  // The pattern may ask for no digit before the separator (".00").
  if (intPart == "0" && intZeros == 0 && decimals > 0) intPart.clear();
  if (intPart.size() < static_cast<std::size_t>(intZeros))
    intPart.insert(0, intZeros - intPart.size(), '0');
  if (intPart.empty() && decimals == 0) intPart.push_back('0');
  if (stripZeros) {
    std::size_t cut = 0;
    while (cut + 1 < intPart.size() && intPart[cut] == '0') ++cut;
    intPart.erase(0, cut);
  }
  QString out;
  if (negative) out += QLatin1Char('-');
  out += QString::fromLatin1(intPart.data(), qsizetype(intPart.size()));
  if (decimals > 0) {
    out += separator;
    out += QString::fromLatin1(fracPart.data(), qsizetype(fracPart.size()));
  }
  return out;
}

}  // namespace Codes
