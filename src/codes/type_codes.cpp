#include "codes/type_codes.h"


#include "platform/text.h"

namespace Codes {
namespace {

QString Key(const QString& text) { return Text::Upper(text.trimmed()); }

struct TWordPair {
  const char16_t* shortWord;
  const char16_t* longWord;
};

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

}  // namespace

QString InfoTypeText(int code) {
  switch (code) {
    case 1: return QStringLiteral("ИСХД");
    case 2: return QStringLiteral("ПЕНС");
    default: return QString();
  }
}

int InfoTypeCode(const QString& text) {
  const QString k = Key(text);
  if (k == QStringLiteral("ИСХД")) return 1;
  if (k == QStringLiteral("ПЕНС")) return 2;
  return 0;
}

const std::vector<TCodeItem>& InfoTypeList() {
  static const std::vector<TCodeItem> list = {
      {1, QStringLiteral("ИСХОДНЫЕ")},
      {2, QStringLiteral("НАЗНАЧЕНИЕ/КОРР. ПЕНСИИ")},
  };
  return list;
}

QString CorrTypeText(int code) {
  switch (code) {
    case 1: return QStringLiteral("КОРР");
    case 2: return QStringLiteral("ОТМН");
    default: return QString();
  }
}

int CorrTypeCode(const QString& text) {
  const QString k = Key(text);
  if (k == QStringLiteral("КОРР")) return 1;
  if (k == QStringLiteral("ОТМН")) return 2;
  return 0;
}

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
  const qsizetype at = numbered.indexOf(k);
  // Found at the very start there is no digit before it.
  if (at <= 0) return 0;
  const QChar digit = numbered.at(at - 1);
  return digit.isDigit() ? digit.digitValue() : 0;
}

QString FormTypeText(int number) {
  switch (number) {
    case 1: return QStringLiteral("ИСХД");
    case 2: return QStringLiteral("КОРР");
    case 3: return QStringLiteral("ОТМН");
    case 4: return QStringLiteral("ПЕНС");
    default: return QString();
  }
}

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
  const QString k = Key(shortWord);
  for (const TWordPair& p : kCodeWords)
    if (k == QString::fromUtf16(p.shortWord))
      return QString::fromUtf16(p.longWord);
  return QString();
}

QString ShortCodeWord(const QString& longWord) {
  const QString k = Key(longWord);
  for (const TWordPair& p : kCodeWords)
    if (k == QString::fromUtf16(p.longWord))
      return QString::fromUtf16(p.shortWord);
  return QString();
}

QString ConditionText(int code, bool neuter) {
  if (code == 2)
    return neuter ? QStringLiteral("ОСОБОЕ") : QStringLiteral("ОСОБАЯ");
  return QStringLiteral("СТАНДАРТ");
}

int ConditionCode(const QString& text) {
  return Key(text) == QStringLiteral("СТАНДАРТ") ? 1 : 2;
}

QString TariffText(int code) {
  return code == 1 ? QStringLiteral("АВИА") : QString();
}

int TariffCode(const QString& text) {
  return Key(text) == QStringLiteral("АВИА") ? 1 : 0;
}

}  // namespace Codes
