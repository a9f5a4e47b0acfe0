/*
 * Maps document kind numbers to four-letter record names, both as QString and as bytes made by
 * Text::ToOem, and back again; gives display names of document kinds; and derives group keys from
 * document codes. Both name arrays are function-local statics built on first use, and the byte
 * array is converted from the text array index for index, so the two keep the same positions.
 * Look-ups by name scan positions 1..40 only, so the empty slot 0 cannot match. SameGroup for a
 * kind turns its byte name back into text with Text::FromOem before comparing group keys.
 */
#include "codes/doc_kinds.h"

#include <array>

#include "platform/text.h"

namespace Codes {
namespace {

// Positions are the kind numbers; position 0 has no record.
const std::array<QString, kRecordKindCount>& RecordNames() {
  // The position in this initializer is the kind number, so names must stay in the enum's order; a
  // name inserted or removed shifts every later kind.
  static const std::array<QString, kRecordKindCount> names = {
      QString(),
      QStringLiteral("ЗГЛВ"), QStringLiteral("РБТД"), QStringLiteral("ПАЧК"),
      QStringLiteral("ТИПД"), QStringLiteral("АНКТ"), QStringLiteral("ОБМН"),
      QStringLiteral("ДУБЛ"), QStringLiteral("ВПСК"), QStringLiteral("СМРТ"),
      QStringLiteral("ИН20"), QStringLiteral("ИН30"), QStringLiteral("ИН41"),
      QStringLiteral("ИН42"), QStringLiteral("СВОД"), QStringLiteral("ВУПЛ"),
      QStringLiteral("КОНВ"), QStringLiteral("СПВП"), QStringLiteral("НЧСЛ"),
      QStringLiteral("СТАЖ"), QStringLiteral("ЛГОТ"), QStringLiteral("ДЕЯТ"),
      QStringLiteral("ПСТЖ"), QStringLiteral("ПЛГТ"), QStringLiteral("ТЕРР"),
      QStringLiteral("ОСОБ"), QStringLiteral("ВЫСЛ"), QStringLiteral("ОБЩС"),
      QStringLiteral("ЗНЧЛ"), QStringLiteral("УПЛЧ"), QStringLiteral("ЗКНЦ"),
      QStringLiteral("ЭЦПД"), QStringLiteral("СПРВ"), QStringLiteral("ДКМТ"),
      QStringLiteral("СЗВ1"), QStringLiteral("СЗВ3"), QStringLiteral("ИНДС"),
      QStringLiteral("ВЗНС"), QStringLiteral("ОВПК"), QStringLiteral("ДСВ1"),
      QStringLiteral("ДСВ3"),
  };
  return names;
}

// The list as it stands in exchange files, for byte-exact look-ups.
const std::array<QByteArray, kRecordKindCount>& RecordNamesOem() {
  // Built once, on first call, by converting each text name in turn, so position i here is always
  // the byte form of position i in RecordNames; slot 0 converts the empty QString.
  static const std::array<QByteArray, kRecordKindCount> names = [] {
    std::array<QByteArray, kRecordKindCount> oem;
    for (int i = 0; i < kRecordKindCount; ++i)
      oem[i] = Text::ToOem(RecordNames()[i]);
    return oem;
  }();
  return names;
}

struct TKindNames {
  int kind;
  const char16_t* full;
  const char16_t* shortName;  // nullptr: same as full
};

// Searched linearly by kind, so row order does not matter, but for a repeated kind only the first
// row counts; kinds not listed here, such as 1..4, get no display name.
constexpr TKindNames kKindNames[] = {
    {0, u"Неизвестный тип документа", nullptr},
    {5, u"Анкета застрахованного лица (АДВ-1)", nullptr},
    {6, u"Заявление об обмене страхового свидетельства (АДВ-2)",
     u"Заявление об обмене (АДВ-2)"},
    {7, u"Заявление о выдаче дубликата страхового свидетельства (АДВ-3)",
     u"Заявление о выдаче дубликата (АДВ-3)"},
    {8, u"Запрос выписки из лицевого счета (СЗВ-2а)",
     u"Запрос выписки (СЗВ-2а)"},
    {9, u"Сведения о смерти застрахованного лица (АДВ-8)",
     u"Сведения о смерти (АДВ-8)"},
    {10, u"Индивидуальные сведения о стаже и заработке (СЗВ-1)",
     u"Индивидуальные сведения (СЗВ-1)"},
    {11, u"Индивидуальные сведения о стаже и заработке (СЗВ-3)",
     u"Индивидуальные сведения (СЗВ-3)"},
    {12, u"Индивидуальные сведения о стаже и заработке (СЗВ-4-1)",
     u"Индивидуальные сведения (СЗВ-4-1)"},
    {13, u"Индивидуальные сведения о стаже и заработке (СЗВ-4-2)",
     u"Индивидуальные сведения (СЗВ-4-2)"},
    {14, u"Сводная ведомость форм документов СЗВ-3 (АДВ-10)",
     u"Сводная ведомость по СЗВ-3 (АДВ-10)"},
    {15, u"Ведомость уплаты страховых взносов (АДВ-11)", nullptr},
    {16, u"Сведения о стаже за период до регистрации (СЗВ-К)",
     u"Стаж за период до регистрации (СЗВ-К)"},
    {17, u"Сопроводительная ведомость документов (СЗИ-3)",
     u"Сопроводительная ведомость (СЗИ-3)"},
    {39, u"Заявление об уплате дополнительных взносов (ДСВ-1)",
     u"Заявление об уплате доп. взносов (ДСВ-1)"},
    {40, u"Реестр дополнительных взносов (ДСВ-3)", nullptr},
};

}  // namespace

QString RecordName(int kind) {
  // Out-of-range numbers return empty instead of indexing past the array.
  if (kind < 0 || kind >= kRecordKindCount) return QString();
  return RecordNames()[kind];
}

QByteArray RecordNameOem(int kind) {
  if (kind < 0 || kind >= kRecordKindCount) return QByteArray();
  return RecordNamesOem()[kind];
}

int KindOfRecordName(const QString& name) {
  if (name.isEmpty()) return kUnknownKind;
  // First matching position wins; the names are distinct, so each name maps to one kind.
  for (int i = 1; i < kRecordKindCount; ++i)
    if (RecordNames()[i] == name) return i;
  return kUnknownKind;
}

int KindOfRecordNameOem(const QByteArray& name) {
  if (name.isEmpty()) return kUnknownKind;
  for (int i = 1; i < kRecordKindCount; ++i)
    if (RecordNamesOem()[i] == name) return i;
  return kUnknownKind;
}

QString KindName(int kind, bool shortName) {
  // The accompanying statement is known under two record names.
  if (kind == kKindSPRV) kind = kKindSPVP;
  for (const TKindNames& k : kKindNames) {
    if (k.kind != kind) continue;
    // A row without a short name gives its full name even when the short one is asked for, e.g.
    // KindName(15, true) gives the full name of kind 15.
    const char16_t* text = (shortName && k.shortName) ? k.shortName : k.full;
    return QString::fromUtf16(text);
  }
  return QString();
}

QString GroupKey(const QString& code) {
  const QString c = Text::Upper(code.trimmed());
  const QString left = c.left(3);
  // Example: " дсв3 " is trimmed and upper-cased to "ДСВ3", its left three letters are "ДСВ", so
  // the key is "ДВ3"; "АНКТ" gives "АНК", and a code shorter than three letters is its own key.
  if (left == QStringLiteral("ДСВ")) return QStringLiteral("ДВ") + c.right(1);
  return left;
}

bool SameGroup(const QString& code1, const QString& code2) {
  return GroupKey(code1) == GroupKey(code2);
}

bool SameGroup(int kind, const QString& code) {
  // A number without a record name belongs to no group at all.
  if (RecordName(kind).isEmpty()) return false;
  // Example: kind 39 and code "ДСВ1" both give "ДВ1" and match; kind 40 gives "ДВ3" and does not.
  return SameGroup(Text::FromOem(RecordNameOem(kind)), code);
}

}  // namespace Codes
