/*
 * Tests the two additional-contribution documents. DSV1 writes text packs only for persons who
 * applied; its lines are checked field by field, and its body name comes from a setter or from the
 * organisation row. DSV3 is an XML register of one payment order: TDsv3Data builds three persons
 * with payment rows spread over two orders. The main test drives the forming steps by hand against
 * the XML writer, checks totals, form values and export rows, and reads the file back. Two smaller
 * tests cover a person without a row of the order and the case with no order chosen.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "doc_fixture.h"
#include "documents/dsv_docs.h"
#include "exchange/xml/format_xml.h"
#include "platform/text.h"
#include "storage/data_box.h"

namespace {

// Runs to the longer list's length. QStringList::value gives an empty string past the end, so a
// missing or extra line fails with its index instead of ending the loop.
void ExpectLines(const QStringList& actual, const QStringList& expected) {
  for (int i = 0; i < qMax(actual.size(), expected.size()); ++i)
    EXPECT_EQ(actual.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i;
}

// Only persons who applied are included; the application's own date is
// the date of filling; the territorial body is upper-cased; a text pack
// carries no years and no category.
TEST(Dsv1, ApplicationsMatchTheLayoutFieldForField) {
  TDocFixture f;
  // The persons' application dates are in 2009, so the fixture's year is moved to 2009 before any
  // person is added.
  f.SetYear(2009);
  f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"NAME2", U("ИВАНОВИЧ")}, {"PFNUM", "11122233344"},
               {"DECLADDPAY", true}, {"DATEDECLAP", QDate(2009, 3, 10)}, {"F_INDEX", 101000},
               {"F_CITY", U("МОСКВА")}, {"F_CITYEXT", U("Г")}});
  // DECLADDPAY false keeps this person out of the pack; only one DSV1 line is expected.
  f.AddPerson({{"FAM", U("ПЕТРОВ")}, {"PFNUM", "22233344455"}, {"DECLADDPAY", false},
               {"DATEDECLAP", QDate(2009, 3, 11)}});
  TDSV1 doc(f.Box(), false);
  // The leading and trailing spaces and the mixed case are given on purpose: the line expects
  // "ОТДЕЛЕНИЕ ПФР ПО Г. МОСКВЕ", trimmed and upper-cased.
  doc.SetBodyName(U(" Отделение ПФР по г. Москве "));
  const QList<QStringList> packs = f.Form(doc);
  ASSERT_EQ(packs.size(), 1);
  ExpectLines(packs[0],
              {U("\"ЗГЛВ\",\"04.00\",\"KVARIS КРИВОЗЕР\",\"2.5.8.\""),
               U("\"РБТД\",\"РБТД\",\"087-001-012345\",7701234567,0,\"ООО 'ТЕСТ'\""),
               U("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,0,\"\",\"\",\"\",\"\",\"\",0,0,0.00,0.00,0.00,0.00,"
                 "0.00,0,0"),
               U("\"ТИПД\",\"ДСВ1\",1"),
               U("\"ДСВ1\",1,\"ОТДЕЛЕНИЕ ПФР ПО Г. МОСКВЕ\",\"10/03/2009\",\"111-222-333 44\",\"ИВАНОВ\",\"ИВАН\","
                 "\"ИВАНОВИЧ\",\",101000,,,МОСКВА Г,,,,,\"")});
  // The inventory's name for the document kind is read through InventoryValue, which reports
  // whether it knows the name.
  QVariant v;
  ASSERT_TRUE(doc.InventoryValue("OtherDocName", v));
  EXPECT_EQ(v.toString(), U("Заявление об уплате дополнительных взносов (ДСВ-1)"));
}

TEST(Dsv1, BodyNameComesFromTheOrganisation) {
  TDocFixture f;
  // Edits the first organisation row, so the document built next sees the new OPFRName.
  TDbTable& org = f.db.T("Dbf_Organiz");
  org.First();
  org.Edit();
  org.SetString("OPFRName", U("УПФР В ЦАО"));
  org.Post();
  TDSV1 doc(f.Box(), false);
  // The body name is already read from the organisation when the document has just been
  // constructed, before any person is current.
  EXPECT_EQ(doc.BodyName(), U("УПФР В ЦАО"));
  const qint64 p = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"DECLADDPAY", true}});
  f.GoTo(p);
  QVariant v;
  ASSERT_TRUE(doc.FormValue("OPFRName", v));
  EXPECT_EQ(v.toString(), U("УПФР В ЦАО"));
  ASSERT_TRUE(doc.FormValue("FAM", v));
  EXPECT_EQ(v.toString(), U("ИВАНОВ"));
  // An F_INDEX that was never set reads back as an empty string, not as 0.
  ASSERT_TRUE(doc.FormValue("F_INDEX", v));
  EXPECT_EQ(v.toString(), QString());
}

// Three persons and two payment orders: the register of order 7 holds the
// two persons with a row of that order, in one pack whatever the limits.
struct TDsv3Data {
  // Order 7 (total 150.30) has rows of the first two persons: 100.0 + 50.0 and 0.10 + 0.20. Order
  // 9 has rows of the second and third persons. The second person has rows in both orders, so
  // filtering by order must pick the right row.
  explicit TDsv3Data(TDocFixture& f) {
    f.SetYear(2009);
    f.Add("Dbf_PayCharges", {{"UniqNum", 7}, {"PayNum", "123"}, {"PayDate", QDate(2009, 4, 1)},
                             {"MakeDate", QDate(2009, 4, 3)}, {"TotalSum", 150.30}});
    f.Add("Dbf_PayCharges", {{"UniqNum", 9}, {"PayNum", "124"}, {"PayDate", QDate(2009, 5, 1)},
                             {"MakeDate", QDate(2009, 5, 1)}, {"TotalSum", 999.0}});
    a = f.AddPerson({{"FAM", U("АНТОНОВ")}, {"NAME1", U("АНТОН")}, {"PFNUM", "11122233344"}});
    f.AddYearRow("Dbf_AddPays", a, {{"PayChargID", 7}, {"Sum", 100.0}, {"SumOrg", 50.0}});
    b = f.AddPerson({{"FAM", U("БОРИСОВ")}, {"NAME1", U("БОРИС")}, {"NAME2", U("БОРИСОВИЧ")}, {"PFNUM", "22233344455"}});
    f.AddYearRow("Dbf_AddPays", b, {{"PayChargID", 9}, {"Sum", 999.0}, {"SumOrg", 0.0}});
    f.AddYearRow("Dbf_AddPays", b, {{"PayChargID", 7}, {"Sum", 0.10}, {"SumOrg", 0.20}});
    c = f.AddPerson({{"FAM", U("ВАСИЛЬЕВ")}, {"PFNUM", "33344455566"}});
    f.AddYearRow("Dbf_AddPays", c, {{"PayChargID", 9}, {"Sum", 5.0}, {"SumOrg", 5.0}});
  }
  qint64 a = 0, b = 0, c = 0;
};

TEST(Dsv3, RegisterOfOneOrderIsOnePackWithItsTotals) {
  TDocFixture f;
  TDsv3Data data(f);
  QString file;
  {
    // The document's XML writer is configured between construction and BeginFile.
    TDSV3 doc(f.Box());
    ASSERT_TRUE(doc.IsXml());
    doc.ChangeOptions([&](TDocOptions& o) {
      o.payChargId = 7;
      // docLimit 1 would close a pack after every person; the check at 486 asserts that it never
      // does so for the register.
      o.docLimit = 1;  // the register ignores it
    });
    TFormatXML* xml = doc.FormatXML();
    xml->SetOutputFolder(f.dir.path());
    xml->SetQuiet(true);
    doc.ChangeOptions([&](TDocOptions& o) { o.date = QDate(2009, 6, 1); o.year = 2009; });
    doc.BuildExportOrder();
    // Only the two persons with a row of order 7 are in the export order; the third is left out.
    ASSERT_EQ(doc.Order().Count(), 2);
    TExportOrder& order = doc.Order();
    bool open = false;
    for (order.First(); !order.Eof(); order.Next()) {
      ASSERT_TRUE(doc.GoToCurrent());
      ASSERT_FALSE(open && doc.PackFull());
      if (!open) {
        doc.RememberGroupKey();
        doc.ResetTypes();
        doc.ResetPackCounters();
        // The file is started with the document's kind and the folder of XML descriptions that the
        // build defines.
        ASSERT_TRUE(xml->BeginFile(doc.Kind(), QStringLiteral(KVARIS_XML_DIR))) << xml->LastError().toStdString();
        doc.BeginPackRecords();
        open = true;
      }
      // Only the first person of the register is not a continuation; every later one continues the
      // same document.
      EXPECT_EQ(doc.FormContinues(), order.Position() > 0);
      doc.CountDocument();
      doc.PutDocument();
      ASSERT_TRUE(xml->WriteDocument()) << xml->LastError().toStdString();
      doc.RecordDocument();
    }
    doc.EndPackRecords();
    ASSERT_TRUE(xml->FinishFile()) << xml->LastError().toStdString();
    file = xml->FileName();
    // The totals are counted in hundredths: 100.0 + 0.10 = 100.10 gives 10010, and 50.0 + 0.20 =
    // 50.20 gives 5020.
    EXPECT_EQ(doc.TotalEmployee(), 10010);
    EXPECT_EQ(doc.TotalEmployer(), 5020);
    // Form values give dates as ISO text and sums with two decimals. The worker and organisation
    // totals add up to the order's 150.30.
    const struct {
      const char* name;
      const char* value;
    } form[] = {{"PAYNUM", "123"},          {"PAYDATE", "2009-04-01"},    {"MAKEDATE", "2009-04-03"},
                {"REPYEAR", "2009"},        {"TOTALSUMWRK", "100.10"},   {"TOTALSUMORG", "50.20"},
                {"TOTALSUM", "150.30"}};
    for (const auto& c : form) {
      QVariant v;
      ASSERT_TRUE(doc.FormValue(c.name, v)) << c.name;
      EXPECT_EQ(v.toString().toStdString(), c.value) << c.name;
    }
    // The rows follow the export order, so rows[1] is the second person: 0.10 + 0.20 = 0.30.
    const std::vector<TFormRow> rows = doc.FormRows("Persons");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value("rowtotal"), U("0.30"));
  }
  // The order filter is off again once the document is gone.
  TDbTable& pays = f.db.T("Dbf_AddPays");
  // The closing brace above has destroyed the document, and with it the order filter on the
  // payment rows.
  EXPECT_FALSE(pays.Filtered());
  // Each document row of the register names the order.
  TDbTable& exp = f.db.T("Dbf_ExpPack");
  // Filter, tag and scope are cleared so that every export row is visited.
  exp.SetFiltered(false);
  exp.SetTag(QString());
  exp.ClearScope();
  int rows = 0;
  for (exp.First(); !exp.Eof() && exp.RecNo() != 0; exp.Next()) {
    EXPECT_EQ(exp.GetInt("PayChargID"), 7);
    EXPECT_EQ(exp.GetString("DOCTYPE").trimmed(), U("ДСВ3"));
    ++rows;
  }
  EXPECT_EQ(rows, 2);

  // Reads the written file back through a separate reader.
  TFormatXML in;
  in.SetQuiet(true);
  ASSERT_TRUE(in.OpenFile(file)) << in.LastError().toStdString();
  TRecord pachk;
  ASSERT_TRUE(in.GetRecord(RecType::PACHK, pachk));
  EXPECT_EQ(pachk.Str(Pachk::OrderNumber), U("123"));
  // Dates are read back as yyyymmdd integers: 2009-04-01 gives 20090401.
  EXPECT_EQ(pachk.Date(Pachk::OrderDate), 20090401);
  EXPECT_EQ(pachk.Date(Pachk::OrderExecDate), 20090403);
  EXPECT_EQ(pachk.Int(Pachk::Year), 2009);
  EXPECT_EQ(pachk.Int(Pachk::RegisterLines), 2);
  EXPECT_DOUBLE_EQ(pachk.Real(Pachk::RegisterEmployee), 100.10);
  EXPECT_DOUBLE_EQ(pachk.Real(Pachk::RegisterEmployer), 50.20);
  EXPECT_DOUBLE_EQ(pachk.Real(Pachk::RegisterTotal), 150.30);
  const struct {
    const char* pfnum;
    const char* fam;
    const char* name2;
    double sum, sumOrg;
  } lines[] = {{"111-222-333 44", "АНТОНОВ", "", 100.0, 50.0}, {"222-333-444 55", "БОРИСОВ", "БОРИСОВИЧ", 0.10, 0.20}};
  for (const auto& l : lines) {
    ASSERT_TRUE(in.NextDocument()) << in.LastError().toStdString();
    const TRecord& r = in.Document().record;
    ASSERT_EQ(r.Type(), int(RecType::DSV3));
    // The file holds the insurance number without its separators: "111-222-333 44" is read back as
    // "11122233344".
    EXPECT_EQ(r.Str(Dsv3::InsNum).toStdString(), QString::fromLatin1(l.pfnum).remove('-').remove(' ').toStdString());
    EXPECT_EQ(r.Str(Dsv3::Surname), U(l.fam));
    EXPECT_EQ(r.Str(Dsv3::Patronymic), U(l.name2));
    EXPECT_DOUBLE_EQ(r.Real(Dsv3::SumEmployee), l.sum);
    EXPECT_DOUBLE_EQ(r.Real(Dsv3::SumEmployer), l.sumOrg);
  }
  // Only the two persons of order 7 were written, so a third document must not exist.
  EXPECT_FALSE(in.NextDocument());
  // The file itself says so in the fund's words.
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  // The file is decoded from the ANSI code page before the element texts are searched.
  const QString text = Text::FromAnsi(raw.readAll());
  EXPECT_TRUE(text.contains(U("<СуммаДСВОбщая>150.30</СуммаДСВОбщая>"))) << text.toStdString();
  EXPECT_TRUE(text.contains(U("<НомерПоручения>123</НомерПоручения>")));
}

// A person whose row belongs to another order gets a line with sums 0.
TEST(Dsv3, LineOfAPersonWithoutARowOfTheOrderHasZeroSums) {
  // The third person has only a row of order 9.
  TDocFixture f;
  TDsv3Data data(f);
  f.GoTo(data.c);
  TDSV3 doc(f.Box());
  doc.ChangeOptions([&](TDocOptions& o) { o.payChargId = 7; });
  // With order 7 the person is not included, yet MakeRecord still builds a line for them, with
  // both sums 0.
  EXPECT_FALSE(doc.Include());
  const TRecord r = doc.MakeRecord();
  EXPECT_EQ(r.Str(Dsv3::Surname), U("ВАСИЛЬЕВ"));
  EXPECT_DOUBLE_EQ(r.Real(Dsv3::SumEmployee), 0);
  EXPECT_DOUBLE_EQ(r.Real(Dsv3::SumEmployer), 0);
  // Changing the order to 9 includes the same person, and the employee sum is their 5.0.
  doc.ChangeOptions([&](TDocOptions& o) { o.payChargId = 9; });
  EXPECT_TRUE(doc.Include());
  EXPECT_DOUBLE_EQ(doc.MakeRecord().Real(Dsv3::SumEmployee), 5.0);
}

// No payChargId is set in the options, so the export order is built empty.
TEST(Dsv3, WithoutAnOrderNobodyIsIncluded) {
  TDocFixture f;
  TDsv3Data data(f);
  TDSV3 doc(f.Box());
  doc.BuildExportOrder();
  EXPECT_EQ(doc.Order().Count(), 0);
}

}  // namespace
