#include "codes/name_normalizer.h"

#include "platform/text.h"

namespace Codes {
namespace {

enum class TAlphabet { Undecided, Latin, Cyrillic };

// Letters that have no look-alike in the other alphabet decide which
// alphabet a word was meant to be typed in.
const QString& LatinOnly() {
  static const QString s = QStringLiteral("DFGIJLNRQSUVWZbdfghijmqrstuvwz");
  return s;
}
const QString& CyrillicOnly() {
  static const QString s = QStringLiteral(
      "БГДЁЖИЙЛПФЦЧШЩьЪЫЭЮЯбгдёжийлпфцчшщьъыэю");
  return s;
}
// Look-alike pairs, position for position.
const QString& CyrillicLookAlikes() {
  static const QString s = QStringLiteral("АВЕКМНОРСТХаеорсух");
  return s;
}
const QString& LatinLookAlikes() {
  static const QString s = QStringLiteral("ABEKMHOPCTXaeopcyx");
  return s;
}

bool IsSeparator(QChar c) {
  const char16_t u = c.unicode();
  if (u <= 32) return true;
  if (u > 126) return false;
  if (u == u'_' || u == u'|' || u == u'~') return false;
  return (u >= u'!' && u <= u'/') || (u >= u':' && u <= u'@') ||
         (u >= u'[' && u <= u'`') || (u >= u'{' && u <= u'~');
}

bool IsLatinCapital(QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); }

// The word of o that starts at from and runs up to and including the next
// separator (or to the end), judged by its look-alike-free letters.
TAlphabet WordAlphabet(const QString& o, qsizetype from) {
  int latin = 0, cyrillic = 0;
  for (qsizetype j = from; j < o.size(); ++j) {
    const QChar c = o.at(j);
    if (LatinOnly().contains(c)) ++latin;
    if (CyrillicOnly().contains(c)) ++cyrillic;
    if (IsSeparator(c)) break;
  }
  if (latin > cyrillic) return TAlphabet::Latin;
  if (cyrillic > latin) return TAlphabet::Cyrillic;
  return TAlphabet::Undecided;
}

}  // namespace

QString NormalizeName(const QString& text) {
  const QString& o = text;
  QString r = Text::Upper(text.trimmed());
  // Each replacement is one pass from the left, so three blanks become two.
  r.replace(QStringLiteral("  "), QStringLiteral(" "));
  r.replace(QStringLiteral(" - "), QStringLiteral("-"));
  r.replace(QStringLiteral("--"), QStringLiteral("-"));
  r.replace(QLatin1Char('"'), QLatin1Char('\''));
  while (r.endsWith(QLatin1Char('-'))) r.chop(1);

  // Words are judged on the text as typed, at the same positions even where
  // the clean-up above has shortened r.
  TAlphabet alphabet = WordAlphabet(o, 0);
  const QChar numberSign(u'№');
  for (qsizetype i = 0; i < r.size(); ++i) {
    const QChar c = r.at(i);
    if (c == QLatin1Char('N')) {
      const bool beforeOk = i == 0 || !IsLatinCapital(r.at(i - 1));
      bool afterOk = true;
      if (i + 1 < r.size()) {
        const QChar next = r.at(i + 1);
        if (IsLatinCapital(next)) afterOk = false;
        else if (next == QLatin1Char(' ') && i + 2 < r.size())
          afterOk = r.at(i + 2).isDigit() && r.at(i + 2).unicode() < 128;
      }
      if (beforeOk && afterOk) {
        r[i] = numberSign;
        continue;
      }
    }
    if (IsSeparator(c)) {
      alphabet = WordAlphabet(o, i + 1);
      continue;
    }
    if (alphabet == TAlphabet::Latin) {
      const qsizetype k = CyrillicLookAlikes().indexOf(c);
      if (k >= 0) r[i] = LatinLookAlikes().at(k);
    } else if (alphabet == TAlphabet::Cyrillic) {
      const qsizetype k = LatinLookAlikes().indexOf(c);
      if (k >= 0) r[i] = CyrillicLookAlikes().at(k);
    }
  }
  return r;
}

}  // namespace Codes
