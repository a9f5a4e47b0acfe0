/*
 * Converts numeric type codes to and from the short words used in files, converts short code words
 * to and from long ones, and supplies fixed choice lists. Each text look-up first trims and
 * upper-cases through Key, so blanks around the text and its case do not matter. Numeric look-ups
 * use 1-based positions in small word arrays, giving 0 or the empty text for anything unknown.
 */
#include "codes/type_codes.h"

#include <span>

#include "platform/text.h"

namespace Codes {
namespace {

QString Key(const QString& text) { return Text::Upper(text.trimmed()); }

struct TWordPair {
  const char16_t* shortWord;
  const char16_t* longWord;
};

// Searched in order and the first match wins; "ОСОБОЕ" maps to itself in both directions.
constexpr TWordPair kCodeWords[] = {
    {u"ИСХД", u"ИСХОДНАЯ"},
    {u"ПЕНС", u"ПЕНСИОННАЯ"},
    {u"КОРР", u"КОРРЕКТИРУЮЩАЯ"},
    {u"ОТМН", u"ОТМЕНЯЮЩАЯ"},
    {u"СТАНДАРТ", u"СТАНДАРТНОЕ"},
    {u"ОСОБОЕ", u"ОСОБОЕ"},
    {u"БУДУТ", u"БУДУТ ПРЕДСТАВЛЕНЫ"},
    {u"ПРЕДСТАВЛ", u"ПРЕДСТАВЛЕНЫ РАНЕЕ"},
};

// Words that stand for the codes 1, 2, … in files.
constexpr const char16_t* kInfoTypeWords[] = {u"ИСХД", u"ПЕНС"};
constexpr const char16_t* kCorrTypeWords[] = {u"КОРР", u"ОТМН"};
// The order gives the numbers 1..4 and has to agree with the digits in FormTypeNumber's string;
// changing one without the other makes FormTypeText and FormTypeNumber disagree.
constexpr const char16_t* kFormTypeWords[] = {u"ИСХД", u"КОРР", u"ОТМН", u"ПЕНС"};

QString WordOfCode(std::span<const char16_t* const> words, int code) {
  // Example: code 2 in kCorrTypeWords gives "ОТМН"; 0, negative codes and codes past the end give
  // the empty text.
  return (code >= 1 && code <= int(words.size())) ? QString::fromUtf16(words[size_t(code - 1)]) : QString();
}

int CodeOfWord(std::span<const char16_t* const> words, const QString& text) {
  const QString k = Key(text);
  for (size_t i = 0; i < words.size(); ++i)
    if (k == QString::fromUtf16(words[i])) return int(i) + 1;
  return 0;
}

// The member pointers choose which side of each pair is matched and which returned, so one loop
// serves both directions.
QString OtherCodeWord(const QString& word, const char16_t* TWordPair::*from, const char16_t* TWordPair::*to) {
  const QString k = Key(word);
  for (const TWordPair& p : kCodeWords)
    if (k == QString::fromUtf16(p.*from)) return QString::fromUtf16(p.*to);
  return QString();
}

}  // namespace

QString InfoTypeText(int code) { return WordOfCode(kInfoTypeWords, code); }

int InfoTypeCode(const QString& text) { return CodeOfWord(kInfoTypeWords, text); }

const std::vector<TCodeItem>& InfoTypeList() {
  static const std::vector<TCodeItem> list = {
      {1, QStringLiteral("ИСХОДНЫЕ")},
      {2, QStringLiteral("НАЗНАЧЕНИЕ/КОРР. ПЕНСИИ")},
  };
  return list;
}

QString CorrTypeText(int code) { return WordOfCode(kCorrTypeWords, code); }

int CorrTypeCode(const QString& text) { return CodeOfWord(kCorrTypeWords, text); }

const std::vector<TCodeItem>& CorrTypeList() {
  static const std::vector<TCodeItem> list = {
      {0, QStringLiteral(" ")},
      {1, QStringLiteral("КОРРЕКТИРУЮЩИЕ")},
      {2, QStringLiteral("ОТМЕНЯЮЩИЕ")},
  };
  return list;
}

int FormTypeNumber(const QString& text) {
  static const QString numbered = QStringLiteral("1ИСХД2КОРР3ОТМН4ПЕНС");
  const QString k = Key(text);
  if (k.isEmpty()) return 0;
  // indexOf also finds fragments: "КОРР" is found at 6 after the digit '2', but "2КОРР" is found
  // at 5 after 'Д', which is no digit, so it gives 0; "1ИСХД" is found at 0 and also gives 0.
  const qsizetype at = numbered.indexOf(k);
  // Found at the very start there is no digit before it.
  if (at <= 0) return 0;
  const QChar digit = numbered.at(at - 1);
  return digit.isDigit() ? digit.digitValue() : 0;
}

QString FormTypeText(int number) { return WordOfCode(kFormTypeWords, number); }

const std::vector<TTextCodeItem>& FormTypeList() {
  static const std::vector<TTextCodeItem> list = {
      {QStringLiteral("ИСХД"), QStringLiteral("ИСХОДНАЯ")},
      {QStringLiteral("КОРР"), QStringLiteral("КОРРЕКТИРУЮЩАЯ")},
      {QStringLiteral("ОТМН"), QStringLiteral("ОТМЕНЯЮЩАЯ")},
      {QStringLiteral("ПЕНС"), QStringLiteral("НАЗНАЧЕНИЕ ПЕНСИИ")},
  };
  return list;
}

QString LongCodeWord(const QString& shortWord) {
  return OtherCodeWord(shortWord, &TWordPair::shortWord, &TWordPair::longWord);
}

QString ShortCodeWord(const QString& longWord) {
  return OtherCodeWord(longWord, &TWordPair::longWord, &TWordPair::shortWord);
}

QString ConditionText(int code, bool neuter) {
  if (code == 2)
    return neuter ? QStringLiteral("ОСОБОЕ") : QStringLiteral("ОСОБАЯ");
  return QStringLiteral("СТАНДАРТ");
}

int ConditionCode(const QString& text) {
  // ConditionText's outputs read back consistently: "СТАНДАРТ" gives 1, and "ОСОБАЯ" or "ОСОБОЕ"
  // give 2, as does the empty text.
  return Key(text) == QStringLiteral("СТАНДАРТ") ? 1 : 2;
}

QString TariffText(int code) {
  return code == 1 ? QStringLiteral("АВИА") : QString();
}

int TariffCode(const QString& text) {
  // The empty text from TariffText(0) reads back as 0.
  return Key(text) == QStringLiteral("АВИА") ? 1 : 0;
}

}  // namespace Codes
