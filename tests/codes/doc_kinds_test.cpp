/*
 * Tests the document kind table. Each kind number has a fixed four-letter record name, which can
 * be looked up back to the kind both in Unicode and in the DOS code page. The tests also cover
 * full and short document names, and group keys that let related codes such as ИН41 and ИН42
 * match. Kind numbers run from 0 to kRecordKindCount - 1, and 0 and numbers outside that range
 * have no record name.
 */
#include "codes/doc_kinds.h"

#include <gtest/gtest.h>

#include <QSet>

#include "platform/text.h"
#include "support/qt_printers.h"

using namespace Codes;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// seen ensures that no two kinds share a name, since a lookup by name must give back a single
// kind.
TEST(DocKinds, RecordNamesRoundTrip) {
  QSet<QString> seen;
  for (int kind = 1; kind < kRecordKindCount; ++kind) {
    const QString name = RecordName(kind);
    ASSERT_EQ(name.size(), 4) << kind;
    EXPECT_FALSE(seen.contains(name)) << kind;
    seen.insert(name);
    EXPECT_EQ(KindOfRecordName(name), kind);
    EXPECT_EQ(KindOfRecordNameOem(RecordNameOem(kind)), kind);
    // The DOS form is the Unicode name passed through Text::ToOem, so both lookups rest on one
    // converter.
    EXPECT_EQ(RecordNameOem(kind), Text::ToOem(name));
  }
  // Kind 0, and numbers past the table or below it, give an empty name.
  EXPECT_EQ(RecordName(0), "");
  EXPECT_EQ(RecordName(41), "");
  EXPECT_EQ(RecordName(-1), "");
}

TEST(DocKinds, NamedPositions) {
  const struct {
    int kind;
    const char* name;
  } cases[] = {{1, "ЗГЛВ"},  {4, "ТИПД"},  {5, "АНКТ"},  {12, "ИН41"},
               {13, "ИН42"}, {16, "КОНВ"}, {18, "НЧСЛ"}, {19, "СТАЖ"},
               {28, "ЗНЧЛ"}, {32, "СПРВ"}, {36, "ИНДС"}, {38, "ОВПК"},
               {39, "ДСВ1"}, {40, "ДСВ3"}};
  for (const auto& c : cases) EXPECT_EQ(RecordName(c.kind), U(c.name)) << c.kind;
  EXPECT_EQ(kKindDSV3, 40);
  EXPECT_EQ(KindOfRecordName(U("ДСВ1")), kKindDSV1);
}

// Lookup is exact: there is no trimming, no case folding and no match on a prefix or a longer
// string; each of these gives 0.
TEST(DocKinds, RecordNameLookupIsExact) {
  for (const char* s : {"", "АНК", "анкт", " АНКТ", "XXXX", "АНКТА"})
    EXPECT_EQ(KindOfRecordName(U(s)), 0) << s;
  // The same letters in the Windows code page are not a DOS record name.
  EXPECT_EQ(KindOfRecordNameOem(Text::ToAnsi(U("АНКТ"))), 0);
  // "АНКТ" in code page 866.
  EXPECT_EQ(RecordNameOem(kKindANKT), QByteArray("\x80\x8D\x8A\x92"));
}

TEST(DocKinds, KindNames) {
  const struct {
    int kind;
    const char* full;
    const char* shortName;
  } cases[] = {
      {0, "Неизвестный тип документа", "Неизвестный тип документа"},
      {5, "Анкета застрахованного лица (АДВ-1)",
       "Анкета застрахованного лица (АДВ-1)"},
      {6, "Заявление об обмене страхового свидетельства (АДВ-2)",
       "Заявление об обмене (АДВ-2)"},
      {12, "Индивидуальные сведения о стаже и заработке (СЗВ-4-1)",
       "Индивидуальные сведения (СЗВ-4-1)"},
      {15, "Ведомость уплаты страховых взносов (АДВ-11)",
       "Ведомость уплаты страховых взносов (АДВ-11)"},
      {16, "Сведения о стаже за период до регистрации (СЗВ-К)",
       "Стаж за период до регистрации (СЗВ-К)"},
      {17, "Сопроводительная ведомость документов (СЗИ-3)",
       "Сопроводительная ведомость (СЗИ-3)"},
      {32, "Сопроводительная ведомость документов (СЗИ-3)",
       "Сопроводительная ведомость (СЗИ-3)"},
      {39, "Заявление об уплате дополнительных взносов (ДСВ-1)",
       "Заявление об уплате доп. взносов (ДСВ-1)"},
      {40, "Реестр дополнительных взносов (ДСВ-3)",
       "Реестр дополнительных взносов (ДСВ-3)"},
      {1, "", ""},  {18, "", ""}, {19, "", ""}, {31, "", ""},
      {41, "", ""}, {-1, "", ""},
  };
  // Kind 0 has the unknown-kind text as both names. Record kinds that are not documents, such as
  // 1, 18 and 19, and numbers outside the table give empty names. Kinds 17 and 32 share one pair
  // of names.
  for (const auto& c : cases) {
    EXPECT_EQ(KindName(c.kind, false), U(c.full)) << c.kind;
    EXPECT_EQ(KindName(c.kind, true), U(c.shortName)) << c.kind;
  }
  // Every document kind has both names.
  for (int kind : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 32, 39, 40}) {
    // This list matches the kinds given names in EveryKindName.
    EXPECT_FALSE(KindName(kind, false).isEmpty()) << kind;
    EXPECT_FALSE(KindName(kind, true).isEmpty()) << kind;
  }
}

// The whole list, position for position: exchange files and the pack
// registry store these names, so no entry may move.
TEST(DocKinds, EveryRecordNameInPlace) {
  // The array is sized by kRecordKindCount and holds 41 names, so kind 40 is the last, as
  // kKindDSV3 == 40 above also shows.
  const char* const names[kRecordKindCount] = {
      "",     "ЗГЛВ", "РБТД", "ПАЧК", "ТИПД", "АНКТ", "ОБМН", "ДУБЛ", "ВПСК",
      "СМРТ", "ИН20", "ИН30", "ИН41", "ИН42", "СВОД", "ВУПЛ", "КОНВ", "СПВП",
      "НЧСЛ", "СТАЖ", "ЛГОТ", "ДЕЯТ", "ПСТЖ", "ПЛГТ", "ТЕРР", "ОСОБ", "ВЫСЛ",
      "ОБЩС", "ЗНЧЛ", "УПЛЧ", "ЗКНЦ", "ЭЦПД", "СПРВ", "ДКМТ", "СЗВ1", "СЗВ3",
      "ИНДС", "ВЗНС", "ОВПК", "ДСВ1", "ДСВ3"};
  for (int kind = 0; kind < kRecordKindCount; ++kind)
    EXPECT_EQ(RecordName(kind), U(names[kind])) << kind;
}

// Full and short names of every kind number; the record kinds that are not
// documents have none.
TEST(DocKinds, EveryKindName) {
  struct TNames {
    const char* full;
    const char* shortName;
  };
  const TNames spvp = {"Сопроводительная ведомость документов (СЗИ-3)",
                       "Сопроводительная ведомость (СЗИ-3)"};
  // Every entry starts empty, so only the document kinds set below have names.
  TNames names[kRecordKindCount];
  for (TNames& n : names) n = {"", ""};
  names[0] = {"Неизвестный тип документа", "Неизвестный тип документа"};
  names[5] = {"Анкета застрахованного лица (АДВ-1)",
              "Анкета застрахованного лица (АДВ-1)"};
  names[6] = {"Заявление об обмене страхового свидетельства (АДВ-2)",
              "Заявление об обмене (АДВ-2)"};
  names[7] = {"Заявление о выдаче дубликата страхового свидетельства (АДВ-3)",
              "Заявление о выдаче дубликата (АДВ-3)"};
  names[8] = {"Запрос выписки из лицевого счета (СЗВ-2а)",
              "Запрос выписки (СЗВ-2а)"};
  names[9] = {"Сведения о смерти застрахованного лица (АДВ-8)",
              "Сведения о смерти (АДВ-8)"};
  names[10] = {"Индивидуальные сведения о стаже и заработке (СЗВ-1)",
               "Индивидуальные сведения (СЗВ-1)"};
  names[11] = {"Индивидуальные сведения о стаже и заработке (СЗВ-3)",
               "Индивидуальные сведения (СЗВ-3)"};
  names[12] = {"Индивидуальные сведения о стаже и заработке (СЗВ-4-1)",
               "Индивидуальные сведения (СЗВ-4-1)"};
  names[13] = {"Индивидуальные сведения о стаже и заработке (СЗВ-4-2)",
               "Индивидуальные сведения (СЗВ-4-2)"};
  names[14] = {"Сводная ведомость форм документов СЗВ-3 (АДВ-10)",
               "Сводная ведомость по СЗВ-3 (АДВ-10)"};
  names[15] = {"Ведомость уплаты страховых взносов (АДВ-11)",
               "Ведомость уплаты страховых взносов (АДВ-11)"};
  names[16] = {"Сведения о стаже за период до регистрации (СЗВ-К)",
               "Стаж за период до регистрации (СЗВ-К)"};
  names[17] = spvp;
  names[32] = spvp;
  names[39] = {"Заявление об уплате дополнительных взносов (ДСВ-1)",
               "Заявление об уплате доп. взносов (ДСВ-1)"};
  names[40] = {"Реестр дополнительных взносов (ДСВ-3)",
               "Реестр дополнительных взносов (ДСВ-3)"};
  for (int kind = 0; kind < kRecordKindCount; ++kind) {
    EXPECT_EQ(KindName(kind, false), U(names[kind].full)) << kind;
    EXPECT_EQ(KindName(kind, true), U(names[kind].shortName)) << kind;
  }
}

TEST(DocKinds, GroupKeys) {
  const struct {
    const char* code;
    const char* key;
  } cases[] = {{"ДСВ1", "ДВ1"}, {"ДСВ3", "ДВ3"}, {"ИН41", "ИН4"},
               {"ИН42", "ИН4"}, {" ин42 ", "ИН4"}, {"АНКТ", "АНК"},
               {"дсв1", "ДВ1"}, {"ИН", "ИН"},      {"", ""}};
  // GroupKey trims and uppercases the code before taking its key. In the cases, ИН41 keys to ИН4
  // and АНКТ to АНК, while the ДСВ codes key to Д plus their last two characters, so ДСВ1 gives
  // ДВ1. Codes shorter than three letters stay as they are.
  for (const auto& c : cases) EXPECT_EQ(GroupKey(U(c.code)), U(c.key)) << c.code;
}

TEST(DocKinds, SameGroup) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {{"ИН41", "ИН42", true},  {"ДСВ1", "ДСВ3", false},
               {"ДСВ1", "дсв1 ", true}, {"ДСВ1", "ДВ1", true},
               {"ИН30", "ИН41", false}, {"АНКТ", "АНК", true}};
  // SameGroup compares group keys, so a code can also match a bare key such as ДВ1 or АНК, while
  // ДСВ1 and ДСВ3 differ in their last digit and stay apart.
  for (const auto& c : cases)
    EXPECT_EQ(SameGroup(U(c.a), U(c.b)), c.same) << c.a << " " << c.b;

  // A kind number matches codes of its group; kinds 0 and 99 have no name and do not match even an
  // empty code.
  EXPECT_TRUE(SameGroup(kKindIN41, U("ИН42")));
  EXPECT_TRUE(SameGroup(kKindIN42, U("ИН4")));
  EXPECT_TRUE(SameGroup(kKindDSV3, U("ДВ3")));
  EXPECT_FALSE(SameGroup(kKindDSV3, U("ДСВ1")));
  EXPECT_FALSE(SameGroup(0, U("")));
  EXPECT_FALSE(SameGroup(99, U("")));
}

}  // namespace
