/*
 * Tests the SZV-4 document: how each person's class and group key are chosen, how the packs and
 * their records are laid out, and how short-form sheets, pack limits and sum rounding behave.
 * TSzv4Persons seeds four persons whose data lead to the four classes. f.Form runs the whole
 * export and returns each pack's lines. Other tests drive the steps by hand in the order they
 * need: BuildExportOrder, then GoToCurrent, RememberGroupKey and ResetTypes, then for each person
 * CountDocument and PutDocument. The last tests check that a person put aside by Pack comes back
 * unchanged from Unpack, and that the packs are the same when nothing can be put aside.
 */
#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "documents/doc_values.h"
#include "documents/szv4.h"
#include "storage/data_box.h"

namespace {

// One person of each SZV-4 class:
//   "1" one ordinary period, but earlier accruals;
//   "2" a special period with a privileged line, and an ordinary one;
//   "3" one ordinary period and nothing earlier: the short form;
//   "4" a period marked only by its days value, with its own packs asked for.
struct TSzv4Persons {
  // Each person's data is chosen for its class. a has one ordinary period plus PrevIns, which
  // makes it class 1. b has tariff code 1 and a special period with a privileged line, which makes
  // it class 2. c has one МКС period and nothing earlier, which makes it class 3. d has only a
  // STG_INFO3 value, which gives class 2, or class 4 when spec packs for info 3 are asked for.
  explicit TSzv4Persons(TDocFixture& f) {
    const qint64 a = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"NAME2", U("ИВАНОВИЧ")},
                                  {"PFNUM", "11122233344"}, {"F_INDEX", 101000}, {"F_CITY", U("МОСКВА")},
                                  {"F_CITYEXT", U("Г")}});
    // INSURPART 1000.50 is written as is in the document line, but the pack header rounds it to
    // 1000.00 (half to even). M_WORKDIS and D_WORKDIS show up as the ",1,5" in the ИН41 line.
    f.AddYearRow("Dbf_PersDue", a, {{"CATCODE", U("НР")}, {"INFOTYPE", 1}, {"INSURPART", 1000.50},
                                    {"ACCUMPART", 300.0}, {"PrevIns", 50.0}, {"M_WORKDIS", 1}, {"D_WORKDIS", 5}});
    f.AddStage(a, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 12, 31)}});

    const qint64 b = f.AddPerson({{"FAM", U("ПЕТРОВ")}, {"NAME1", U("ПЁТР")}, {"NAME2", U("ПЕТРОВИЧ")},
                                  {"PFNUM", "22233344455"}});
    f.AddYearRow("Dbf_PersDue", b, {{"CATCODE", U("НР")}, {"DOPCODE", 1}, {"INSURPART", 2000.25},
                                    {"ACCUMPART", 500.75}, {"ADDTARIF", 10.0}});
    // The lower-case letters of POSCODE come back upper-cased in the СТАЖ line. The period's own
    // territorial condition and coefficient are written there too.
    const qint64 special = f.AddStage(b, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 6, 30)},
                                          {"SPEC_COND", "27-1"}, {"POSCODE", U("2010100а-1754б")},
                                          {"TER_COND", U("РКС")}, {"REGKOEF", 1.5}});
    // This privileged line becomes the ЛГОТ line right after its period, and that period's СТАЖ
    // line then ends with 1 instead of 0.
    f.AddPriv(special, {{"SPEC_COND", "27-2"}, {"TER_COND", U("РКС")}, {"REGKOEF", 1.5}});
    f.AddStage(b, {{"PER_BEGIN", QDate(2004, 7, 1)}, {"PER_END", QDate(2004, 12, 31)}});

    const qint64 c = f.AddPerson({{"FAM", U("СИДОРОВ")}, {"NAME1", U("СИДОР")}, {"NAME2", U("СИДОРОВИЧ")},
                                  {"PFNUM", "33344455566"}});
    f.AddYearRow("Dbf_PersDue", c, {{"CATCODE", U("НР")}, {"INSURPART", 100.0}});
    // The МКС of the only period goes into the group key and into the short form's pack header.
    f.AddStage(c, {{"PER_BEGIN", QDate(2004, 3, 1)}, {"PER_END", QDate(2004, 6, 30)}, {"TER_COND", U("МКС")}});

    const qint64 d = f.AddPerson({{"FAM", U("КОЗЛОВА")}, {"NAME1", U("АННА")}, {"PFNUM", "44455566677"}});
    f.AddYearRow("Dbf_PersDue", d, {{"CATCODE", U("НР")}});
    // A days value and nothing else: no special condition and no basis.
    f.AddStage(d, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 12, 31)}, {"STG_INFO3", U("ДЕТИ")}});
  }
};

// Every expected pack repeats the fixture's header and organisation lines, followed by the ПАЧК
// and ТИПД lines. The document lines come after those, in the given order.
QStringList Pack(const char* pachk, const char* tipd, std::initializer_list<const char*> document) {
  QStringList lines{U("\"ЗГЛВ\",\"04.00\",\"KVARIS КРИВОЗЕР\",\"2.5.8.\""),
                    U("\"РБТД\",\"РБТД\",\"087-001-012345\",7701234567,0,\"ООО 'ТЕСТ'\""), U(pachk), U(tipd)};
  for (const char* l : document) lines << U(l);
  return lines;
}

// Every class in its own pack, in the order of the group keys (category,
// tariff, class ...); the pack sums rounded to whole roubles, halves to even.
TEST(Szv4, RecordsOfEachClassMatchTheLayoutFieldForField) {
  // The pack order follows the keys "НР  0 11 0    ", "НР  0 31 0 МКС", "НР  0 41 0    ", "НР  1
  // 21 0 РКС", so ИВАНОВ, СИДОРОВ, КОЗЛОВА and ПЕТРОВ get pack numbers 1 to 4. ПЕТРОВ's header
  // rounds 2000.25 to 2000.00 and 500.75 to 501.00. The last value of an ИН41 line matches the
  // person's number of periods: 1, 1 and 2.
  TDocFixture f;
  TSzv4Persons persons(f);
  TSZV4 doc(f.Box(), false);
  doc.SetSpecPackForInfo3(true);
  doc.SetRoundSums(true);
  // The whole export is run, and each pack's written lines come back as one list.
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 4);
  EXPECT_EQ(packs[0],
            Pack("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"НР\",\"\",\"\",\"ИСХД\",\"\",0,0,0.00,0.00,"
                 "1000.00,300.00,0.00,0,0",
                 "\"ТИПД\",\"ИН41\",1",
                 {"\"ИН41\",1,\"111-222-333 44\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",2004,\",101000,,,МОСКВА Г,,,,,\","
                  "1000.50,300.00,0.00,1,5,0,0,\"15/01/2005\",1",
                  "\"СТАЖ\",1,\"01/01/2004\",\"31/12/2004\",\"\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"\",0.00,0"}));
  // The short form: one line, the period in it, the territorial condition in the pack.
  EXPECT_EQ(packs[1],
            Pack("\"ПАЧК\",2,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"НР\",\"\",\"МКС\",\"ИСХД\",\"\",0,0,0.00,0.00,"
                 "100.00,0.00,0.00,0,0",
                 "\"ТИПД\",\"ИН42\",1",
                 {"\"ИН42\",1,\"333-444-555 66\",\"СИДОРОВ\",\"СИДОР\",\"СИДОРОВИЧ\",2004,\"\",100.00,0.00,0.00,"
                  "\"01/03/2004\",\"30/06/2004\",0,0,0,0,\"15/01/2005\""}));
  EXPECT_EQ(packs[2],
            Pack("\"ПАЧК\",3,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"НР\",\"\",\"\",\"ИСХД\",\"\",0,0,0.00,0.00,"
                 "0.00,0.00,0.00,0,0",
                 "\"ТИПД\",\"ИН41\",1",
                 {"\"ИН41\",1,\"444-555-666 77\",\"КОЗЛОВА\",\"АННА\",\"\",2004,\"\",0.00,0.00,0.00,0,0,0,0,"
                  "\"15/01/2005\",1",
                  "\"СТАЖ\",1,\"01/01/2004\",\"31/12/2004\",\"\",\"\",\"\",0,0,\"ДЕТИ\",\"\",0,0,0.00,\"\",0.00,0"}));
  // The tariff code 1 sorts after every 0; the position code is upper-cased.
  EXPECT_EQ(packs[3],
            Pack("\"ПАЧК\",4,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"НР\",\"АВИА\",\"\",\"ИСХД\",\"\",0,0,0.00,0.00,"
                 "2000.00,501.00,10.00,0,0",
                 "\"ТИПД\",\"ИН41\",1",
                 {"\"ИН41\",1,\"222-333-444 55\",\"ПЕТРОВ\",\"ПЁТР\",\"ПЕТРОВИЧ\",2004,\"\",2000.25,500.75,10.00,"
                  "0,0,0,0,\"15/01/2005\",2",
                  "\"СТАЖ\",1,\"01/01/2004\",\"30/06/2004\",\"27-1\",\"2010100А-1754Б\",\"\",0,0,\"\",\"\",0,0,0.00,"
                  "\"РКС\",1.50,1",
                  "\"ЛГОТ\",1,\"27-2\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"РКС\",1.50",
                  "\"СТАЖ\",2,\"01/07/2004\",\"31/12/2004\",\"\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"\",0.00,0"}));
}

// Every key is 14 characters wide. The class digit stands at index 6 and the territorial condition
// fills the last three. КОЗЛОВА moves from class 2 to class 4 only when days are kept apart.
TEST(Szv4, ClassAndGroupKeyOfEachPerson) {
  TDocFixture f;
  TSzv4Persons persons(f);
  struct {
    const char* fam;
    bool daysApart;
    const char* key;
  } cases[] = {
      {"ИВАНОВ", false, "НР  0 11 0    "},  {"ПЕТРОВ", false, "НР  1 21 0 РКС"},
      {"СИДОРОВ", false, "НР  0 31 0 МКС"}, {"КОЗЛОВА", false, "НР  0 21 0    "},
      {"КОЗЛОВА", true, "НР  0 41 0    "},
  };
  for (const auto& c : cases) {
    // Locate puts Dbf_PersInfo on the person and ScopeChildren narrows the child tables to that
    // person. Only then does a new document read the key.
    TDbTable& p = f.db.T("Dbf_PersInfo");
    ASSERT_TRUE(p.Locate("FAM", U(c.fam)));
    f.Box().ScopeChildren();
    TSZV4 doc(f.Box(), false);
    doc.SetSpecPackForInfo3(c.daysApart);
    EXPECT_EQ(doc.GroupKeyWidth(), 14);
    EXPECT_EQ(doc.GroupKey(), U(c.key)) << c.fam << c.daysApart;
  }
}

// These rules are checked on a TSzv4Person in memory, with no tables involved. Earlier accruals or
// more than one ordinary row give class 1. A special condition gives class 2. A days value alone
// gives 2, or 4 when apart, but with a basis it stays 2. With nothing earlier and no special
// condition, no periods or one ordinary period give class 3.
TEST(Szv4, ClassRules) {
  auto period = [](TSzv4Conditions c = {}) {
    TSzv4Period p;
    p.begin = 20040101;
    p.end = 20041231;
    p.cond = c;
    return p;
  };
  TSzv4Conditions days;
  days.stgInfo3 = U("ДЕТИ");
  TSzv4Conditions special;
  special.specCond = "27-1";
  TSzv4Conditions daysAndBasis = days;
  daysAndBasis.wrkRsn = U("ВЫСЛ");
  struct {
    const char* what;
    std::vector<TSzv4Period> periods;
    std::vector<TSzv4Conditions> privileged;  // of the first period
    qint64 prevAcc;
    char plain, apart;
  } cases[] = {
      {"no periods, nothing earlier", {}, {}, 0, '3', '3'},
      {"no periods, earlier accruals", {}, {}, 1, '1', '1'},
      {"one ordinary period", {period()}, {}, 0, '3', '3'},
      {"one ordinary period, earlier accruals", {period()}, {}, 100, '1', '1'},
      {"two ordinary periods", {period(), period()}, {}, 0, '1', '1'},
      {"an ordinary period with an ordinary privileged line", {period()}, {TSzv4Conditions{}}, 0, '1', '1'},
      {"a special period", {period(special)}, {}, 0, '2', '2'},
      {"days value only", {period(days)}, {}, 0, '2', '4'},
      {"days value and a basis", {period(daysAndBasis)}, {}, 0, '2', '2'},
      {"special by its privileged line only", {period()}, {special}, 0, '2', '2'},
      {"the first special row decides", {period(days), period(special)}, {}, 0, '2', '4'},
  };
  for (auto& c : cases) {
    TSzv4Person p;
    p.periods = c.periods;
    // The privileged lines go only to the first period, so "special by its privileged line only"
    // is decided there.
    if (!p.periods.empty()) p.periods.front().privileged = c.privileged;
    p.prevAcc = c.prevAcc;
    EXPECT_EQ(p.Class(false), QChar::fromLatin1(c.plain)) << c.what;
    EXPECT_EQ(p.Class(true), QChar::fromLatin1(c.apart)) << c.what;
  }
}

// All three persons are class 1 because of PrevIns and differ only in their territorial condition.
// Both РКС persons share one pack even though МКС was added between them. МКС sorts first.
TEST(Szv4, DifferentTerritorialConditionsNeverShareAPack) {
  TDocFixture f;
  for (const char* ter : {"РКС", "МКС", "РКС"}) {
    const qint64 p = f.AddPerson({{"FAM", U(ter)}, {"PFNUM", "12312312312"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"PrevIns", 1.0}});
    f.AddStage(p, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 12, 31)}, {"TER_COND", U(ter)}});
  }
  TSZV4 doc(f.Box(), false);
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 2);
  // The ТИПД line's count is the number of documents in its pack: one here and two in the next
  // pack.
  EXPECT_EQ(packs[0][3], U("\"ТИПД\",\"ИН41\",1"));  // МКС
  EXPECT_EQ(packs[1][3], U("\"ТИПД\",\"ИН41\",2"));  // both РКС
}

// The person has sums but no period. The check leaves them out of the order, and without it they
// stay.
TEST(Szv4, CheckStageExistLeavesOutPersonsWithoutPeriods) {
  TDocFixture f;
  const qint64 p = f.AddPerson({{"FAM", U("БЕЗ СТАЖА")}, {"PFNUM", "12345678901"}});
  f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 500.0}});
  for (bool check : {false, true}) {
    TSZV4 doc(f.Box(), false);
    doc.SetCheckStageExist(check);
    doc.BuildExportOrder();
    EXPECT_EQ(doc.Order().Count(), check ? 0 : 1) << check;
  }
}

// Index 4 is the first document line, after the header, organisation, ПАЧК and ТИПД lines. The
// person has no NAME1 or NAME2, so those fields are empty strings, as are both dates.
TEST(Szv4, PersonWithoutPeriodsGetsTheShortFormWithEmptyDates) {
  TDocFixture f;
  const qint64 p = f.AddPerson({{"FAM", U("НОВИКОВ")}, {"PFNUM", "12345678901"}});
  f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}});
  TSZV4 doc(f.Box(), false);
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 1);
  EXPECT_EQ(packs[0][4], U("\"ИН42\",1,\"123-456-789 01\",\"НОВИКОВ\",\"\",\"\",2004,\"\",0.00,0.00,0.00,\"\",\"\","
                           "0,0,0,0,\"15/01/2005\""));
}

// Unrounded, the kopecks are just divided by 100. Rounded, .50 goes to the even rouble: 1050
// becomes 10, 1150 becomes 12, and the same holds below zero. Amounts just off a half go to the
// nearer rouble, so 1049 becomes 10 and 1051 becomes 11.
TEST(Szv4, PackTotalsAreExactToTheKopeckOrRoundedHalvesToEven) {
  struct {
    qint64 kopecks;
    double kept, roubles;
  } cases[] = {{1012, 10.12, 10}, {1050, 10.50, 10}, {1150, 11.50, 12}, {1051, 10.51, 11},
               {1049, 10.49, 10}, {-1050, -10.50, -10}, {-1150, -11.50, -12}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(DocValues::SumValue(c.kopecks, false), c.kept) << c.kopecks;
    EXPECT_DOUBLE_EQ(DocValues::SumValue(c.kopecks, true), c.roubles) << c.kopecks;
  }
  // Sums of many kopeck values stay exact (no binary drift): 0.10 a thousand times.
  TDocFixture f;
  // Three persons of one group give a pack total of 3 × 0.10 = 0.30 insurance and 3 × 0.20 = 0.60
  // funded, because the totals are kept in whole kopecks.
  for (int i = 0; i < 3; ++i) {
    const qint64 p = f.AddPerson({{"FAM", U("ЛИЦО")}, {"PFNUM", "12345678901"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 0.10}, {"ACCUMPART", 0.20}});
  }
  TSZV4 doc(f.Box(), false);
  doc.SetRoundSums(false);
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 1);
  EXPECT_TRUE(packs[0][2].endsWith(U(",0.30,0.60,0.00,0,0"))) << packs[0][2].toStdString();
  // TotalInsurance is counted in kopecks: 3 × 10 = 30.
  EXPECT_EQ(doc.TotalInsurance(), 30);
}

// Eight short-form persons of one group: two printed sheets (seven and
// one); the inventory counts the sheets, the people count every person.
TEST(Szv4, ShortFormSheetsHoldUpToSevenPersons) {
  // None of the eight persons has a period or earlier accruals, so all are short-form class 3 and
  // share one group. Each writes one line and no СТАЖ lines.
  TDocFixture f;
  for (int i = 0; i < 8; ++i) {
    const qint64 p = f.AddPerson({{"FAM", QStringLiteral("Ф%1").arg(i)}, {"PFNUM", "12345678901"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}});
  }
  TSZV4 doc(f.Box(), false);
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 1);
  EXPECT_EQ(doc.ShortForms(), 2);
  EXPECT_EQ(packs[0].size(), 4 + 8);
}

// Nine short-form persons are walked by hand. The position set before counting runs from 0 to 8. A
// new sheet starts where FormContinues is false, at positions 0 and 7, and covers 7 and then 2
// persons. Nine sums of 1.50 make 13.50 in kopecks, which the rounded inventory shows as 14 (half
// to even).
TEST(Szv4, InventoryValuesOfAShortFormPack) {
  TDocFixture f;
  for (int i = 0; i < 9; ++i) {
    const qint64 p = f.AddPerson({{"FAM", QStringLiteral("Ф%1").arg(i)}, {"PFNUM", "12345678901"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 1.50}});
  }
  TSZV4 doc(f.Box(), false);
  doc.SetCalcYear(2004);
  doc.SetInfoYear(2004);
  doc.BuildExportOrder();
  TExportOrder& order = doc.Order();
  order.First();
  ASSERT_TRUE(doc.GoToCurrent());
  doc.RememberGroupKey();
  doc.ResetTypes();
  QList<int> covered;
  for (; !order.Eof(); order.Next()) {
    ASSERT_TRUE(doc.GoToCurrent());
    // The position has to be set before CountDocument, so that it equals the number of documents
    // already in the pack.
    doc.SetPersonPosition(doc.DocsInPack());
    // BeforeForm collects the persons of the sheet that starts here, and AfterForm closes it.
    // Between the starts of two sheets, no form is built.
    if (!doc.FormContinues()) {
      doc.BeforeForm();
      covered << int(doc.FormPersons().size());
      doc.AfterForm();
    }
    doc.CountDocument();
    doc.PutDocument();
  }
  EXPECT_EQ(covered, (QList<int>{7, 2}));
  const struct {
    const char* name;
    QVariant value;
  } cases[] = {{"SZV4_DocAmount", 2}, {"SZV4_PeopleAmount", 9}, {"CalcYear", 2004}, {"InsurePartSum", 14.0},
               {"CatCode", U("НР")},  {"DopCode", QString()}, {"InfoType", 1},     {"CorrType", 0}};
  for (const auto& c : cases) {
    QVariant v;
    ASSERT_TRUE(doc.InventoryValue(c.name, v)) << c.name;
    EXPECT_EQ(v.toString(), c.value.toString()) << c.name;
  }
  // Only the reading changes: the same 1350 kopecks, unrounded, read back as 13.5.
  doc.SetRoundSums(false);
  QVariant v;
  ASSERT_TRUE(doc.InventoryValue("InsurePartSum", v));
  EXPECT_DOUBLE_EQ(v.toDouble(), 13.5);
}

}  // namespace

namespace {

// A sheet never reaches into the next pack: with three documents a pack,
// five short-form persons give a sheet of three and, in the next pack, a
// sheet of two.
TEST(Szv4, ShortFormSheetEndsWithThePack) {
  // A limit of three documents per pack splits the five persons 3 and 2. The short-form sheet is
  // cut with the pack, so the second pack's sheet holds the last two persons.
  TDocFixture f;
  for (int i = 0; i < 5; ++i) {
    const qint64 p = f.AddPerson({{"FAM", QStringLiteral("Ф%1").arg(i)}, {"PFNUM", "12345678901"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}});
  }
  TSZV4 doc(f.Box(), false);
  doc.SetDocLimit(3);
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 2);
  EXPECT_EQ(packs[0].size(), 4 + 3);
  EXPECT_EQ(packs[1].size(), 4 + 2);
  EXPECT_EQ(doc.ShortForms(), 1);  // of the last pack
  EXPECT_EQ(doc.FormPersons().size(), 2u);
}

}  // namespace

namespace {

// What the export order puts aside is the person as read: every field,
// periods with their privileged lines, fractions of the coefficients;
// bytes it did not make are refused.
TEST(Szv4, PersonPutAsideComesBackFieldForField) {
  // Each fixture person is read in turn, packed to bytes and unpacked. Packing again must give the
  // same bytes. Cutting off the last byte or adding one is refused, and so is text that never came
  // from Pack.
  TDocFixture f;
  TSzv4Persons persons(f);
  TDbTable& p = f.Box().Get("Dbf_PersInfo");
  int seen = 0, privileged = 0;
  for (p.First(); !p.Eof(); p.Next()) {
    f.Box().ScopeChildren();
    // Read takes the person that Dbf_PersInfo stands on, together with the child rows that
    // ScopeChildren left in view.
    const TSzv4Person read = Szv4::Read(f.Box());
    const QByteArray bytes = Szv4::Pack(read);
    TSzv4Person back;
    ASSERT_TRUE(Szv4::Unpack(bytes, back));
    EXPECT_EQ(Szv4::Pack(back), bytes);
    EXPECT_EQ(back.GroupKey(true), read.GroupKey(true));
    EXPECT_EQ(back.insurPart, read.insurPart);
    ASSERT_EQ(back.periods.size(), read.periods.size());
    for (size_t i = 0; i < read.periods.size(); ++i) {
      EXPECT_EQ(back.periods[i].end, read.periods[i].end);
      // The coefficients are compared exactly, so a fraction like 1.5 has to come back without any
      // loss.
      EXPECT_EQ(back.periods[i].cond.regKoef, read.periods[i].cond.regKoef);
      EXPECT_EQ(back.periods[i].privileged.size(), read.periods[i].privileged.size());
      privileged += int(read.periods[i].privileged.size());
    }
    ++seen;
    TSzv4Person junk;
    EXPECT_FALSE(Szv4::Unpack(bytes.left(bytes.size() - 1), junk));
    EXPECT_FALSE(Szv4::Unpack(bytes + "x", junk));
  }
  // Four persons are seen, and only ПЕТРОВ's special period carries a privileged line.
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(privileged, 1);
  TSzv4Person junk;
  EXPECT_FALSE(Szv4::Unpack(QByteArray("not a person"), junk));
}

// The rows of a short-form sheet are its persons, each with its own
// values, numbered from the document's place in the pack; afterwards the
// current person is the one the order stands on.
TEST(Szv4, ShortFormSheetRowsAreItsPersons) {
  // Three short-form persons have their own insurance numbers, sums of 10, 20 and 30 and periods
  // starting in months 1 to 3. Sorted by name, they come in the order Ф0, Ф1, Ф2.
  TDocFixture f;
  for (int i = 0; i < 3; ++i) {
    const qint64 p = f.AddPerson({{"FAM", QStringLiteral("Ф%1").arg(i)}, {"PFNUM", QStringLiteral("1234567890%1").arg(i)}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 10.0 * (i + 1)}});
    f.AddStage(p, {{"PER_BEGIN", QDate(2004, i + 1, 1)}, {"PER_END", QDate(2004, 12, 31)}});
  }
  TSZV4 doc(f.Box(), false);
  doc.SetCalcYear(2004);
  doc.SetInfoYear(2004);
  doc.SetSortOrder(TPFDoc::kSortByName);
  doc.BuildExportOrder();
  doc.Order().First();
  ASSERT_TRUE(doc.GoToCurrent());
  doc.RememberGroupKey();
  doc.ResetTypes();
  // The sheet starts at the pack's first place, so the rows are numbered from 1.
  doc.SetPersonPosition(0);
  doc.BeforeForm();
  const std::vector<TFormRow> rows = doc.FormRows("Persons");
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const TFormRow& r = rows[size_t(i)];
    EXPECT_EQ(r.value("fam"), QStringLiteral("Ф%1").arg(i));
    EXPECT_EQ(r.value("pfnum"), QStringLiteral("1234567890%1").arg(i));
    // The sums are in kopecks: 10.00 roubles is 1000.
    EXPECT_EQ(r.value("insurpart"), DocValues::MoneyText(1000 * (i + 1)));
    EXPECT_EQ(r.value("per_begin"), QStringLiteral("2004-%1-01").arg(i + 1, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(r.value("f_manno"), QString::number(i + 1));
  }
  // Building the sheet reads all three persons, yet the table is left on Ф0, where the order
  // stands. Person() also holds Ф0's 1000 kopecks.
  EXPECT_EQ(DocValues::Trimmed(f.Box().Get("Dbf_PersInfo"), "FAM"), QStringLiteral("Ф0"));
  EXPECT_EQ(doc.Person().insurPart, 1000);
}

}  // namespace

namespace {

// Without room to put persons aside (no temporary folder) every person is
// read again for its document: the packs come out the same.
TEST(Szv4, PacksAreTheSameWhenNothingCanBePutAside) {
  // Each run seeds a fresh fixture: the four persons plus five class-3 persons without a
  // territorial condition. Their key differs from СИДОРОВ's МКС key, so five packs come out.
  // TMPDIR points to a missing folder only while Form runs. Afterwards the old value is restored,
  // or the variable is unset if it was unset before.
  auto form = [](bool noTemp) {
    TDocFixture f;
    TSzv4Persons persons(f);
    for (int i = 0; i < 5; ++i) {
      const qint64 p = f.AddPerson({{"FAM", QStringLiteral("Ф%1").arg(i)}, {"PFNUM", "12345678901"}});
      f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 1.0 + i}});
    }
    TSZV4 doc(f.Box(), false);
    doc.SetSpecPackForInfo3(true);
    const QByteArray tmp = qgetenv("TMPDIR");
    if (noTemp) qputenv("TMPDIR", "/nonexistent/kvaris-no-temp");
    const QList<QStringList> packs = f.Form(doc);
    if (tmp.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", tmp);
    // A kept index of 0 or more marks a person that was put aside. That happens for every person
    // when a temp folder exists, and for none without one.
    for (int i = 0; i < doc.Order().Count(); ++i) EXPECT_EQ(doc.Order().At(i).kept >= 0, !noTemp) << i;
    return packs;
  };
  const QList<QStringList> kept = form(false);
  ASSERT_EQ(kept.size(), 5);
  // Reading each person again has to produce exactly the packs that the put-aside copies produced.
  EXPECT_EQ(form(true), kept);
}

}  // namespace
