#include "exchange/text/text_field.h"

#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstring>

namespace TextField {

QString TrimBlanks(const QString& s) {
  int b = 0, e = int(s.size());
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}

bool ParseInt(const QString& text, qint64& value) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  int i = 0;
  bool neg = false;
  if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
    neg = t[0] == QLatin1Char('-');
    i = 1;
  }
  if (i >= t.size()) return false;
  qint64 v = 0;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 0x7FFFFFFFLL + 1) return false;  // beyond any 32-bit value
  }
  if (neg) v = -v;
  if (v > 0x7FFFFFFFLL || v < -0x80000000LL) return false;
  value = v;
  return true;
}

bool ParseReal(const QString& text, double& value) {
  const QString t = text.trimmed();
  if (t.isEmpty() || t.size() > 400) return false;
  // Sign, digits with at most one ".", an optional exponent.
  int i = 0;
  const int n = int(t.size());
  if (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')) ++i;
  int digits = 0;
  while (i < n && t[i].isDigit() && t[i].unicode() < 128) ++i, ++digits;
  if (i < n && t[i] == QLatin1Char('.')) {
    ++i;
    while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
    ++i;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    int ed = 0;
    while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9') ++i, ++ed;
    if (ed == 0) return false;
  }
  if (i != n) return false;
  const QByteArray a = t.toLatin1();
  double v = 0;
  const char* b = a.constData();
  if (*b == '+') ++b;
  const auto r = std::from_chars(b, a.constData() + a.size(), v);
  if (r.ec != std::errc() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

QString FormatReal(double value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  if (!std::isfinite(value)) value = 0;
  (void)width;  // the mask's leading zeros are removed again anyway
  const double a = std::fabs(value);
  // A value within a millionth of a whole number of the last places kept
  // (a sum in kopecks) rounds to that number whatever its exact expansion:
  // below 2^43 the product is off by less than a thousandth.
  static constexpr qint64 kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (decimals <= 6) {
    const double scaled = a * double(kTens[decimals]);
    const double whole = std::nearbyint(scaled);
    if (scaled < 8796093022208.0 && std::fabs(scaled - whole) < 1e-6) {
      const qint64 n = qint64(whole);
      char out[48];
      char* at = out;
      if (value < 0 && n != 0) *at++ = '-';
      at = std::to_chars(at, out + sizeof out, n / kTens[decimals]).ptr;
      if (decimals > 0) {
        *at++ = '.';
        qint64 frac = n % kTens[decimals];
        for (int k = decimals - 1; k >= 0; --k, frac /= 10) at[k] = char('0' + frac % 10);
        at += decimals;
      }
      return QString::fromLatin1(out, int(at - out));
    }
  }
  // The exact decimal expansion, well past the last place kept, decides
  // the rounding; halves go away from zero.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals + 25);
  if (r.ec != std::errc()) return QStringLiteral("0");
  const QByteArray s(buf, int(r.ptr - buf));
  const int dot = int(s.indexOf('.'));
  QByteArray intPart = dot < 0 ? s : s.left(dot);
  QByteArray frac = dot < 0 ? QByteArray() : s.mid(dot + 1);
  const bool up = frac.size() > decimals && frac[decimals] >= '5';
  frac = frac.left(decimals).leftJustified(decimals, '0');
  // Adds one to the last digit; true when it carries out of the first.
  auto addOne = [](QByteArray& digits) {
    for (qsizetype k = digits.size() - 1; k >= 0; --k) {
      if (digits[k] != '9') {
        digits[k] = char(digits[k] + 1);
        return false;
      }
      digits[k] = '0';
    }
    return true;
  };
  if (up && addOne(frac) && addOne(intPart)) intPart.prepend('1');
  while (intPart.size() > 1 && intPart[0] == '0') intPart.remove(0, 1);
  if (intPart.isEmpty()) intPart = QByteArrayLiteral("0");
  const bool zero = QByteArray(intPart + frac).count('0') == intPart.size() + frac.size();
  QByteArray out = (value < 0 && !zero) ? QByteArrayLiteral("-") : QByteArray();
  out += intPart;
  if (decimals > 0) out += '.' + frac;
  return QString::fromLatin1(out);
}

QString NormalizeInsNum(const QString& text) {
  // Digits, and a blank or hyphen only right after a digit.
  QString kept;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const bool digit = c.unicode() >= '0' && c.unicode() <= '9';
    const bool prevDigit = i > 0 && text[i - 1].unicode() >= '0' && text[i - 1].unicode() <= '9';
    if (digit || ((c == QLatin1Char(' ') || c == QLatin1Char('-')) && prevDigit)) kept += c;
  }
  kept = TrimBlanks(kept);
  if (kept.isEmpty()) return QString();
  QStringList groups;
  QString cur;
  for (QChar c : kept) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('-')) {
      if (!cur.isEmpty()) groups << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.isEmpty()) groups << cur;
  while (groups.size() > 5) groups.removeLast();
  for (QString& g : groups) g.truncate(11);
  if (groups.isEmpty()) return QString();
  if (groups.size() == 1) return groups[0].leftJustified(11, QLatin1Char('0'));
  // The last group is the two check digits.
  if (groups.size() == 2) return groups[0] + groups[1].rightJustified(2, QLatin1Char('0'));
  const QString check = groups.size() >= 4 ? groups[3] : QString();
  return groups[0] + groups[1] + groups[2] + check.rightJustified(2, QLatin1Char('0'));
}

}  // namespace TextField
