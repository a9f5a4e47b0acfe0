#include <gtest/gtest.h>

#include "doc_fixture.h"
#include "support/qt_printers.h"
#include "documents/szv3.h"
#include "storage/data_box.h"

namespace {

// Line by line, so that a failure shows the lines that differ.
void ExpectLines(const QStringList& actual, const QStringList& expected) {
  for (int i = 0; i < qMax(actual.size(), expected.size()); ++i)
    EXPECT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i;
}

const char* const kZglv = "\"ЗГЛВ\",\"04.00\",\"KVARIS КРИВОЗЕР\",\"2.5.8.\"";
const char* const kRbtd = "\"РБТД\",\"РБТД\",\"087-001-012345\",7701234567,0,\"ООО 'ТЕСТ'\"";

// A person of the year with earnings in every month (month m: m * 100.00
// and, in March and August, 10.50 for disability; nothing at all in May) and two
// periods: 15 February - 20 May and 1 July - 30 September.
qint64 AddWorker(TDocFixture& f, const char* fam, const TFields& due) {
  const qint64 p = f.AddPerson({{"FAM", U(fam)}, {"NAME1", U("ИВАН")}, {"NAME2", U("ИВАНОВИЧ")},
                                {"PFNUM", "11122233344"}});
  f.AddYearRow("Dbf_PersDue", p, due);
  for (int m = 1; m <= 12; ++m) {
    if (m == 5) continue;
    f.AddYearRow("Dbf_Pays", p, {{"MonthNo", m}, {"Sum", m * 100.0}, {"SumDis", m == 3 || m == 8 ? 10.5 : 0.0}});
  }
  f.AddYearRow("Dbf_Pays", p, {{"MonthNo", 5}, {"Sum", 0.0}, {"SumDis", 0.0}});
  const int y = f.Year();
  const qint64 s = f.AddStage(p, {{"PER_BEGIN", QDate(y, 2, 15)}, {"PER_END", QDate(y, 5, 20)}, {"SPEC_COND", "27-1"}});
  f.AddPriv(s, {{"TER_COND", U("РКС")}, {"REGKOEF", 1.4}});
  f.AddStage(p, {{"PER_BEGIN", QDate(y, 7, 1)}, {"PER_END", QDate(y, 9, 30)}});
  return p;
}

TFields ContractDue() {
  return {{"CATCODE", U("НР")},          {"FormType", U("ИСХД")},   {"ContrNo", "123"},
          {"ContrDate", QDate(2000, 3, 15)}, {"PayType", U("ПРОЧЕЕ")}, {"PayName", U("ВЫПЛАТА")},
          {"SumPayOrg", 1234.56},         {"SumTaxPers", 12.3},       {"CurrType", QString()}};
}

// SZV-1 for a year before 2001, the second half-year: the months July to
// December with a sum, the period inside it, the pack's accrual totals.
TEST(Szv3, Szv1DocumentOfAHalfYearMatchesTheLayout) {
  TDocFixture f;
  f.SetYear(2000);
  AddWorker(f, "ИВАНОВ", ContractDue());
  TSZV3 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.quarter = 4; o.roundSums = false; });
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 1);
  const QStringList expected{
      U(kZglv), U(kRbtd),
      U("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,0,\"\",\"\",\"\",\"\",\"\",4,2000,5700.00,10.50,0.00,0.00,"
        "0.00,0,0"),
      U("\"ТИПД\",\"ИН20\",1"),
      U("\"ИН20\",1,\"ИСХД\",\"111-222-333 44\",\"ИВАНОВ\",\"ИВАН\",\"ИВАНОВИЧ\",4,2000,\"123\",\"15/03/2000\","
        "\"ПРОЧЕЕ\",\"НР\",\"РУБ\",1234.56,12.30,5700.00,10.50,\"15/01/2005\",6,1"),
      U("\"НЧСЛ\",7,700.00,0.00"),
      U("\"НЧСЛ\",8,800.00,10.50"),
      U("\"НЧСЛ\",9,900.00,0.00"),
      U("\"НЧСЛ\",10,1000.00,0.00"),
      U("\"НЧСЛ\",11,1100.00,0.00"),
      U("\"НЧСЛ\",12,1200.00,0.00"),
      U("\"СТАЖ\",1,\"01/07/2000\",\"30/09/2000\",\"\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"\",0.00,0")};
  ExpectLines(packs[0], expected);
  EXPECT_EQ(doc.TotalEarnings(), 570000);
  EXPECT_EQ(doc.TotalDisability(), 1050);
}

// SZV-3 in 2001: the additional tariff, the sums since the start of the
// year, a month without any sum left out, the first period cut to the
// quarter's end with its privileged line.
TEST(Szv3, Szv3DocumentOfThe2001FirstQuarterMatchesTheLayout) {
  TDocFixture f;
  f.SetYear(2001);
  TFields due = ContractDue();
  due["ContrNo"] = QString();  // no contract: no date, no payment kind
  due["DOPCODE"] = 1;
  due["CurrType"] = U("ДОЛ");
  AddWorker(f, "ПЕТРОВ", due);
  TSZV3 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.quarter = 5; o.roundSums = true; });
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 1);
  const QStringList expected{
      U(kZglv), U(kRbtd),
      U("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,0,\"\",\"\",\"\",\"\",\"\",5,2001,600.00,10.00,0.00,0.00,"
        "0.00,0,0"),
      U("\"ТИПД\",\"ИН30\",1"),
      U("\"ИН30\",1,\"ИСХД\",\"111-222-333 44\",\"ПЕТРОВ\",\"ИВАН\",\"ИВАНОВИЧ\",5,2001,\"\",\"\",\"\",\"НР\","
        "\"АВИА\",\"ДОЛ\",1234.56,12.30,600.00,10.50,\"15/01/2005\",3,1"),
      U("\"НЧСЛ\",1,100.00,0.00"),
      U("\"НЧСЛ\",2,200.00,0.00"),
      U("\"НЧСЛ\",3,300.00,10.50"),
      U("\"СТАЖ\",1,\"15/02/2001\",\"31/03/2001\",\"27-1\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"\",0.00,1"),
      U("\"ЛГОТ\",1,\"\",\"\",\"\",0,0,\"\",\"\",0,0,0.00,\"РКС\",1.40")};
  ExpectLines(packs[0], expected);
}

// The reporting periods of 1996-2001: which months give НЧСЛ lines and
// which periods are written, cut to the period's bounds.
TEST(Szv3, ReportingPeriodsOf1996To2001) {
  struct {
    int year, quarter;
    const char* tag;
    QList<int> months;
    QStringList periods;  // "begin-end" of the СТАЖ lines
  } cases[] = {
      {1996, 0, "ИН20", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}, {"15/02/1996-20/05/1996", "01/07/1996-30/09/1996"}},
      {1996, 3, "ИН20", {1, 2, 3, 4, 6, 7, 8, 9}, {"15/02/1996-20/05/1996", "01/07/1996-30/09/1996"}},
      {1996, 4, "ИН20", {10, 11, 12}, {}},
      {1997, 2, "ИН20", {1, 2, 3, 4, 6}, {"15/02/1997-20/05/1997"}},
      {1998, 4, "ИН20", {7, 8, 9, 10, 11, 12}, {"01/07/1998-30/09/1998"}},
      {1999, 0, "ИН20", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}, {"15/02/1999-20/05/1999", "01/07/1999-30/09/1999"}},
      // A code the year does not have covers the whole year.
      {1999, 7, "ИН20", {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}, {"15/02/1999-20/05/1999", "01/07/1999-30/09/1999"}},
      {2000, 2, "ИН20", {1, 2, 3, 4, 6}, {"15/02/2000-20/05/2000"}},
      {2001, 5, "ИН30", {1, 2, 3}, {"15/02/2001-31/03/2001"}},
      {2001, 6, "ИН30", {4, 6}, {"01/04/2001-20/05/2001"}},
      {2001, 7, "ИН30", {7, 8, 9}, {"01/07/2001-30/09/2001"}},
      {2001, 8, "ИН30", {10, 11, 12}, {}},
      {2001, 1, "ИН30", {1, 2, 3, 4, 6, 7, 8, 9}, {"15/02/2001-20/05/2001", "01/07/2001-30/09/2001"}},
      {2001, 3, "ИН30", {4, 6, 7, 8, 9}, {"01/04/2001-20/05/2001", "01/07/2001-30/09/2001"}},
      {2001, 9, "ИН30", {4, 6, 7, 8, 9, 10, 11, 12}, {"01/04/2001-20/05/2001", "01/07/2001-30/09/2001"}},
      {2001, 2, "ИН30", {1, 2, 3, 4, 6}, {"15/02/2001-20/05/2001"}},
      {2001, 4, "ИН30", {7, 8, 9, 10, 11, 12}, {"01/07/2001-30/09/2001"}},
  };
  for (const auto& c : cases) {
    TDocFixture f;
    f.SetYear(c.year);
    AddWorker(f, "ЛИЦО", ContractDue());
    TSZV3 doc(f.Box(), false);
    doc.ChangeOptions([&](TDocOptions& o) { o.quarter = c.quarter; });
    const QList<QStringList> packs = f.Form(doc);
    ASSERT_EQ(packs.size(), 1) << c.year << "/" << c.quarter;
    QList<int> months;
    QStringList periods;
    QString tag;
    for (const QString& line : packs[0].mid(4)) {
      const QStringList v = line.split(QLatin1Char(','));
      if (v[0] == U("\"НЧСЛ\"")) months << v[1].toInt();
      else if (v[0] == U("\"СТАЖ\"")) periods << QString(v[2] + "-" + v[3]).remove(QLatin1Char('"'));
      else if (v[0] != U("\"ЛГОТ\"")) tag = v[0].mid(1, 4);
    }
    EXPECT_EQ(tag, U(c.tag)) << c.year << "/" << c.quarter;
    EXPECT_EQ(months, c.months) << c.year << "/" << c.quarter;
    EXPECT_EQ(periods, c.periods) << c.year << "/" << c.quarter;
  }
}

// Persons are grouped by category, tariff, form and form type: a pack
// holds one group, in the order of the keys.
TEST(Szv3, GroupKeysCutPacks) {
  TDocFixture f;
  f.SetYear(2000);
  struct {
    const char* fam;
    const char* cat;
    int dop;
    const char* formType;
    const char* key;
  } cases[] = {{"А", "НР", 0, "ИСХД", "НР  0 11 "},
               {"Б", "НР", 0, "КОРР", "НР  0 12 "},
               {"В", "НР", 1, "", "НР  1 11 "},
               {"Г", "", 0, "ОТМН", "0   0 13 "}};
  for (const auto& c : cases) {
    const qint64 p = f.AddPerson({{"FAM", U(c.fam)}, {"PFNUM", "12345678901"}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U(c.cat)}, {"DOPCODE", c.dop}, {"FormType", U(c.formType)}});
  }
  for (const auto& c : cases) {
    TDbTable& p = f.db.T("Dbf_PersInfo");
    ASSERT_TRUE(p.Locate("FAM", U(c.fam)));
    f.Box().ScopeChildren();
    TSZV3 doc(f.Box(), false);
    doc.ChangeOptions([&](TDocOptions& o) { o.year = 2000; });
    EXPECT_EQ(doc.GroupKeyWidth(), 9);
    EXPECT_EQ(doc.GroupKey(), U(c.key)) << c.fam;
  }
  TSZV3 doc(f.Box(), false);
  EXPECT_EQ(f.Form(doc).size(), 4);
  doc.ChangeOptions([&](TDocOptions& o) { o.year = 2001; });
  EXPECT_EQ(doc.GroupKey().mid(6, 1), U("2"));
}

// The inventory and the printed form answer the pack's and the person's
// accruals of the period.
TEST(Szv3, InventoryAndFormValues) {
  TDocFixture f;
  f.SetYear(1998);
  AddWorker(f, "ИВАНОВ", ContractDue());
  AddWorker(f, "СИДОРОВ", ContractDue());
  TSZV3 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.quarter = 2; o.roundSums = false; o.year = 1998; });
  doc.BuildExportOrder();
  TExportOrder& order = doc.Order();
  order.First();
  ASSERT_TRUE(doc.GoToCurrent());
  doc.RememberGroupKey();
  doc.ResetTypes();
  for (; !order.Eof(); order.Next()) {
    ASSERT_TRUE(doc.GoToCurrent());
    doc.CountDocument();
    doc.PutDocument();
  }
  order.First();
  ASSERT_TRUE(doc.GoToCurrent());
  const struct {
    const char* name;
    const char* value;
  } inventory[] = {{"SZV3_DocAmount", "2"}, {"OldCalcYear", "1998"}, {"CalcYear", "0"}, {"InfoType", "0"},
                   {"CorrType", "0"},       {"QUARTLIST", "1,2"},    {"TotalSal", "3200"}, {"TotalIncap", "21"}};
  for (const auto& c : inventory) {
    QVariant v;
    ASSERT_TRUE(doc.InventoryValue(c.name, v)) << c.name;
    EXPECT_EQ(v.toString().toStdString(), c.value) << c.name;
  }
  doc.BeforeForm();
  EXPECT_EQ(doc.FormIndex(), 1);
  const struct {
    const char* name;
    const char* value;
  } form[] = {{"TOTALSUM", "1600.00"}, {"TOTALSUMDIS", "10.50"}, {"QUARTLIST", "1,2"}, {"CONTRDATE", "2000-03-15"},
              {"CURRTYPE", "РУБ"},     {"SUMPAYORG", "1234.56"}, {"FAM", "ИВАНОВ"}};
  for (const auto& c : form) {
    QVariant v;
    ASSERT_TRUE(doc.FormValue(c.name, v)) << c.name;
    EXPECT_EQ(v.toString().toStdString(), c.value) << c.name;
  }
  EXPECT_EQ(doc.FormRows("Pays").size(), 5u);
  EXPECT_EQ(doc.FormRows("Stage").size(), 2u);  // the period and its privileged line
  EXPECT_EQ(doc.FormFileName(2), U("SZV3.frf"));
}

// Without a period or a month in the reporting period, the printed tables
// still hold one empty row.
TEST(Szv3, EmptyTablesPrintOneRow) {
  TDocFixture f;
  f.SetYear(2001);
  const qint64 p = f.AddPerson({{"FAM", U("ПУСТОВ")}, {"PFNUM", "12345678901"}});
  f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}});
  f.GoTo(p);
  TSZV3 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.year = 2001; o.quarter = 5; });
  doc.BeforeForm();
  EXPECT_EQ(doc.FormIndex(), 2);
  EXPECT_EQ(doc.FormRows("Pays").size(), 1u);
  EXPECT_EQ(doc.FormRows("Stage").size(), 1u);
}

}  // namespace
