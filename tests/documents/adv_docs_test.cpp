/*
 * Checks that the three personal-data document kinds write exactly the expected text records for
 * one person. Each parameter case picks a kind and may add a change or duplicate row for the
 * person. The packs are then formed through the fixture's forming loop, and the single pack's
 * lines are compared with the expected ones: the three head records, which are the same for every
 * kind, then the kind's type record and its one document line. Ivanov supplies the person and
 * NewData the row of the year.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "documents/adv_docs.h"
#include "documents/single_document.h"
#include "storage/data_box.h"

namespace {

// A person as the questionnaire and the certificate know him.
TFields Ivanov() {
  // TBIRTHDAY 1 with a full BIRTHDAY appears in the expected lines as "СТАНДАРТ","01/02/1970". The
  // plain and the F_-prefixed address fields each come out as one comma-joined quoted string, with
  // empty places for the fields not given.
  return {{"FAM", U("ИВАНОВ")},       {"NAME1", U("ПЁТР")},      {"NAME2", U("ИЛЬИЧ")},
          {"SEX", U("М")},            {"TBIRTHDAY", 1},          {"BIRTHDAY", QDate(1970, 2, 1)},
          {"TBIRTHPL", 1},            {"BSETTLE", U("МОСКВА")},  {"BCOUNTRY", 643},
          {"NATIONAL", U("РОССИЯ")},  {"TDOC", 1},               {"DOCSERROM", "IV"},
          {"DOCSERRUS", U("АБ")},     {"DOCNUM", "123456"},      {"DATEGIVE", QDate(1990, 6, 5)},
          {"WHOGIVE", U("ОВД")},      {"COUNTRY", 643},          {"INDEX", 123456},
          {"REGION", U("МОСКОВСКАЯ")}, {"REGEXT", U("ОБЛ")},     {"CITY", U("ХИМКИ")},
          {"CITYEXT", U("Г")},        {"STREET", U("ЛЕНИНА")},   {"STREXT", U("УЛ")},
          {"HOUSE", "5"},             {"FLAT", "12"},            {"F_INDEX", 101000},
          {"F_CITY", U("МОСКВА")},    {"F_CITYEXT", U("Г")},     {"F_STREET", U("МИРА")},
          {"F_STREXT", U("ПР-КТ")},   {"F_HOUSE", "2"},          {"F_EXT", "1"},
          {"F_FLAT", "3"},            {"PHONE", "123-45-67"}};
}

// The new data of a change or duplicate row: a new surname, a special
// birth date known by year only, no birth place, another address.
TFields NewData() {
  // Only YEARBIRTH is given with TBIRTHDAY 2, so the expected lines show "ОСОБАЯ", an empty date
  // and 1970 in the year place. No BSETTLE or BCOUNTRY is given, so the birth-place fields are
  // empty.
  return {{"FAM", U("ПЕТРОВ")},  {"NAME1", U("ПЁТР")},        {"NAME2", U("ИЛЬИЧ")},  {"SEX", U("М")},
          {"TBIRTHDAY", 2},     {"YEARBIRTH", 1970},         {"TBIRTHPL", 1},        {"NATIONAL", U("РОССИЯ")},
          {"INDEX", 190000},    {"CITY", U("САНКТ-ПЕТЕРБУРГ")}, {"CITYEXT", U("Г")}, {"HOUSE", "7"},
          {"PHONE", "765-43-21"}, {"CANCNAME", 1},           {"DATAMARK", 1}};
}

// The pack record's date 15/01/2005 is the date that the fixture's Form puts into the document
// options before forming.
const char* const kHead[] = {
    "\"ЗГЛВ\",\"04.00\",\"KVARIS КРИВОЗЕР\",\"2.5.8.\"",
    "\"РБТД\",\"РБТД\",\"087-001-012345\",7701234567,0,\"ООО 'ТЕСТ'\"",
    // Personal-data packs carry no years and no category.
    "\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,0,\"\",\"\",\"\",\"\",\"\",0,0,0.00,0.00,0.00,0.00,0.00,0,0",
};

const char* const kIdAndAddresses =
    "\"ПАСПОРТ РОССИИ\",\"ПАСПОРТ РОССИИ\",\"IV\",\"АБ\",123456,\"05/06/1990\",\"ОВД\"";

// what names the instantiated test. kind chooses the class through MakeDoc. rows, when not null,
// adds the person's rows of the year once the person's key is known. tipd and line are the
// expected fourth and fifth lines of the pack.
struct TAdvCase {
  const char* what;
  int kind;
  std::function<void(TDocFixture&, qint64 person)> rows;
  const char* tipd;
  const char* line;
};

class AdvDocs : public ::testing::TestWithParam<TAdvCase> {};

// Any kind other than ANKT or OBMN, DUBL among them, makes a TADV3.
std::unique_ptr<TPFDoc> MakeDoc(TDataBox& box, int kind) {
  switch (kind) {
    case RecType::ANKT: return std::make_unique<TADV1>(box, false);
    case RecType::OBMN: return std::make_unique<TADV2>(box, false);
    default: return std::make_unique<TADV3>(box, false);
  }
}

TEST_P(AdvDocs, RecordsMatchTheLayoutFieldForField) {
  const TAdvCase& c = GetParam();
  TDocFixture f;
  TFields person = Ivanov();
  // The exchange and duplicate lines expect the number as "123-456-789 01": the 11 digits grouped
  // 3, 3 and 3, then 2. The questionnaire case runs without it.
  if (c.kind != RecType::ANKT) person["PFNUM"] = "12345678901";
  const qint64 key = f.AddPerson(person);
  // The rows are added after the person because AddYearRow links them to the person's UNIQNUM
  // through UNIQLEV1.
  if (c.rows) c.rows(f, key);
  auto doc = MakeDoc(f.Box(), c.kind);
  const QList<QStringList> packs = f.Form(*doc);
  // With a single person, the first document opens the pack and the loop's end closes it, so
  // exactly one pack is expected.
  ASSERT_EQ(packs.size(), 1);
  // The fixture's Lines decodes the file from OEM and splits it on CRLF, so the comparison is on
  // decoded text with no trailing empty line.
  const QStringList expected = {U(kHead[0]), U(kHead[1]), U(kHead[2]), U(c.tipd), U(c.line)};
  EXPECT_EQ(packs[0], expected);
}

// Each case's what becomes its test name, for example AdvDocs/Kinds.questionnaire.
INSTANTIATE_TEST_SUITE_P(
    Kinds, AdvDocs,
    ::testing::Values(
        TAdvCase{"questionnaire", RecType::ANKT, nullptr, "\"ТИПД\",\"АНКТ\",1",
                 "\"АНКТ\",1,\"15/01/2005\",\"ИВАНОВ\",\"ПЁТР\",\"ИЛЬИЧ\",\"М\",\"СТАНДАРТ\",\"01/02/1970\",0,0,0,"
                 "\"СТАНДАРТ\",\"МОСКВА\",\"\",\"\",\"РОССИЯ\",\"РОССИЯ\","
                 "\"ПАСПОРТ РОССИИ\",\"ПАСПОРТ РОССИИ\",\"IV\",\"АБ\",123456,\"05/06/1990\",\"ОВД\","
                 "\",123456,МОСКОВСКАЯ ОБЛ,,ХИМКИ Г,,ЛЕНИНА УЛ,5,,12\",\",101000,,,МОСКВА Г,,МИРА ПР-КТ,2,1,3\","
                 "\"123-45-67\""},
        TAdvCase{"exchange", RecType::OBMN,
                 [](TDocFixture& f, qint64 p) { f.AddYearRow("Dbf_Change", p, NewData()); },
                 "\"ТИПД\",\"ОБМН\",1",
                 // The new birth date is special and the new birth place empty:
                 // no birth-place kind.
                 "\"ОБМН\",1,\"15/01/2005\",\"123-456-789 01\",\"ИВАНОВ\",\"ПЁТР\",\"ИЛЬИЧ\","
                 "\"ПЕТРОВ\",\"ПЁТР\",\"ИЛЬИЧ\",\"М\",\"ОСОБАЯ\",\"\",0,0,1970,\"\",\"\",\"\",\"\",\"\","
                 "\"РОССИЯ\",\"ОТМН\",\"\","
                 "\"ПАСПОРТ РОССИИ\",\"ПАСПОРТ РОССИИ\",\"IV\",\"АБ\",123456,\"05/06/1990\",\"ОВД\","
                 "\",190000,,,САНКТ-ПЕТЕРБУРГ Г,,,7,,\",\"\",\"765-43-21\""},
        TAdvCase{"duplicate", RecType::DUBL,
                 [](TDocFixture& f, qint64 p) { f.AddYearRow("Dbf_Dubl", p, NewData()); },
                 "\"ТИПД\",\"ДУБЛ\",1",
                 "\"ДУБЛ\",1,\"15/01/2005\",\"ИВАНОВ\",\"ПЁТР\",\"ИЛЬИЧ\",\"М\",\"СТАНДАРТ\",\"01/02/1970\",0,0,0,"
                 "\"СТАНДАРТ\",\"МОСКВА\",\"\",\"\",\"РОССИЯ\","
                 "\"ПЕТРОВ\",\"ПЁТР\",\"ИЛЬИЧ\",\"М\",\"ОСОБАЯ\",\"\",0,0,1970,\"\",\"\",\"\",\"\",\"\","
                 "\"РОССИЯ\",\"ОТМН\",\"\","
                 "\"ПАСПОРТ РОССИИ\",\"ПАСПОРТ РОССИИ\",\"IV\",\"АБ\",123456,\"05/06/1990\",\"ОВД\","
                 "\",190000,,,САНКТ-ПЕТЕРБУРГ Г,,,7,,\",\"\",\"765-43-21\",\"123-456-789 01\",\"ПРЕДСТАВЛ\""}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
