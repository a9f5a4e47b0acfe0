// The statement of payments ADV-11: the ВУПЛ record and its lines in the
// text and XML files, rounded to roubles or kept to the kopeck, and the
// values of its printed form.
#include "documents/adv11.h"

#include <gtest/gtest.h>

#include "codes/clock.h"
#include "doc_fixture.h"
#include "documents/doc_forms.h"
#include "dues/statement_store.h"
#include "exchange/xml/format_xml.h"

namespace {

// Builds one year line of sums. Amounts are in hundredths, so 1050 stands for 10.50 in the texts
// below, and the second and third sums default to zero.
TDueRow Row(int year, qint64 ins, qint64 acc = 0, qint64 add = 0) {
  TDueRow r;
  r.year = year;
  r.ins = ins;
  r.acc = acc;
  r.add = add;
  return r;
}

// Debt 10.50 of 2002 and 0.40 of 2003: 10.90 in all, 11 in roubles, while
// the lines carry 10 and 0 (and the second is then left out).
TStatement Sample() {
  TStatement s;
  s.year = TDocFixture::kYear;
  s.catCode = QStringLiteral("НР");
  s.dopCode = 1;
  s.tarif = QStringLiteral("М");
  // 100055 prints as 1000.55 kept to the kopeck and as 1001.00 in roubles; 1049 prints as 10.49
  // and as 10.00.
  s.insPart = 100055;
  s.accPart = 20050;
  s.addPart = 1049;
  s.dateFill = QDate(2005, 1, 10);
  s.menCount = 5;
  s.in4xCount = 3;
  s.formType = QStringLiteral("ПОЛНАЯ");
  s.begDebt = {Row(2002, 1050), Row(2003, 40)};
  s.paid = {Row(2004, 50000, 20050)};
  // The 2005 line is all zero: the text file leaves it out, while the printed form still lists
  // both lines.
  s.endDebt = {Row(2004, 50055, 0, 1049), Row(2005, 0)};
  return s;
}

class Adv11Test : public ::testing::Test {
protected:
  void SetUp() override {
    // Saved before the statement under test, so both rows of the same year share the statement
    // table.
    TStatement other = Sample();
    other.catCode = QStringLiteral("СХ");
    other.insPart = 99999999;  // another statement of the year: never in this pack
    StatementStore::Save(f.Box(), other);
    s = Sample();
    StatementStore::Save(f.Box(), s);
    // The caller restricts the statement table to the statement formed.
    only = std::make_unique<StatementStore::TOnlyStatement>(f.Box(), s.uniqNum);
    ASSERT_TRUE(only->Ok());
  }
  // The pinned date is the one written into the ВУПЛ record as 20/01/2005 and printed as CurrDate.
  TClockPin today{QDate(2005, 1, 20)};
  TDocFixture f;
  TStatement s;
  std::unique_ptr<StatementStore::TOnlyStatement> only;
};

struct TRoundCase {
  bool roubles;
  const char* vupl;
  std::vector<const char*> lines;
};

TEST_F(Adv11Test, TextRecordsMatchTheLayoutFieldForField) {
  const TRoundCase cases[] = {
      {true,
       "\"ВУПЛ\",1,2004,\"10/01/2005\",3,5,\"НР\",\"АВИА\",\"М\",1001.00,200.00,10.00,11.00,0.00,0.00,"
       "500.00,200.00,0.00,501.00,0.00,10.00,\"20/01/2005\",1,1,1",
       {"\"ЗНЧЛ\",2002,10.00,0.00,0.00", "\"УПЛЧ\",2004,500.00,200.00,0.00", "\"ЗКНЦ\",2004,501.00,0.00,10.00"}},
      {false,
       "\"ВУПЛ\",1,2004,\"10/01/2005\",3,5,\"НР\",\"АВИА\",\"М\",1000.55,200.50,10.49,10.90,0.00,0.00,"
       "500.00,200.50,0.00,500.55,0.00,10.49,\"20/01/2005\",2,1,1",
       {"\"ЗНЧЛ\",2002,10.50,0.00,0.00", "\"ЗНЧЛ\",2003,0.40,0.00,0.00", "\"УПЛЧ\",2004,500.00,200.50,0.00",
        "\"ЗКНЦ\",2004,500.55,0.00,10.49"}},
  };
  for (const TRoundCase& c : cases) {
    SCOPED_TRACE(c.roubles);
    TADV11 doc(f.Box(), false);
    doc.SetRoundSums11(c.roubles);
    // Form yields one list of lines per pack; the document's own lines follow the pack record at
    // index 2.
    const QList<QStringList> packs = f.Form(doc);
    ASSERT_EQ(packs.size(), 1);
    const QStringList& lines = packs[0];
    ASSERT_GE(lines.size(), 4);
    // The statement's pack: its category, no tariff, no information type,
    // no year.
    EXPECT_EQ(lines[2], U("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\",\"15/01/2005\",1,2004,\"НР\",\"\",\"\",\"\",\"\",0,0,"
                          "0.00,0.00,0.00,0.00,0.00,0,0"));
    // The document type line comes first, then the ВУПЛ record, then the year lines in the order
    // begin debt, paid, end debt.
    QStringList expected = {U("\"ТИПД\",\"ВУПЛ\",1"), U(c.vupl)};
    for (const char* l : c.lines) expected << U(l);
    EXPECT_EQ(lines.mid(3), expected);
    EXPECT_TRUE(doc.ListEntries().empty()) << "no list of insured persons";
  }
}

TEST_F(Adv11Test, XmlCarriesTheSameRecord) {
  // Here the second constructor argument is true, and the document is expected to provide an XML
  // writer.
  TADV11 doc(f.Box(), true);
  doc.SetRoundSums11(false);
  TFormatXML* xml = doc.FormatXML();
  ASSERT_NE(xml, nullptr);
  xml->SetOutputFolder(f.dir.path());
  xml->SetQuiet(true);
  // The calls below run one export by hand in the order they need: options, export order, move to
  // the first document, reset types, open the file, begin the pack, count and put the document,
  // write it, end the pack, finish the file.
  doc.ChangeOptions([&](TDocOptions& o) { o.date = QDate(2005, 1, 15); o.year = TDocFixture::kYear; });
  doc.BuildExportOrder();
  doc.Order().First();
  ASSERT_TRUE(doc.GoToCurrent());
  doc.ResetTypes();
  ASSERT_TRUE(xml->BeginFile(doc.Kind(), QStringLiteral(KVARIS_XML_DIR))) << xml->LastError().toStdString();
  doc.BeginPackRecords();
  doc.CountDocument();
  doc.PutDocument();
  ASSERT_TRUE(xml->WriteDocument()) << xml->LastError().toStdString();
  doc.EndPackRecords();
  ASSERT_TRUE(xml->FinishFile()) << xml->LastError().toStdString();

  // A separate reader opens the written file, and its first document is compared with
  // MakeDocument, built in memory from the same statement.
  TFormatXML in;
  in.SetQuiet(true);
  ASSERT_TRUE(in.OpenFile(xml->FileName())) << in.LastError().toStdString();
  ASSERT_TRUE(in.NextDocument()) << in.LastError().toStdString();
  const TRecordNode& d = in.Document();
  const TRecordNode made = doc.MakeDocument();
  ASSERT_EQ(d.record.Type(), int(RecType::VUPL));
  EXPECT_EQ(d.record.Int(Vupl::Year), 2004);
  // Dates read back as an integer of the form yyyymmdd, so 10 January 2005 is 20050110.
  EXPECT_EQ(d.record.Date(Vupl::Date), 20050110);
  EXPECT_EQ(d.record.Int(Vupl::PackCount), 3);
  EXPECT_EQ(d.record.Int(Vupl::PersonCount), 5);
  EXPECT_EQ(d.record.Str(Vupl::Category), QStringLiteral("НР"));
  EXPECT_EQ(d.record.Str(Vupl::AddTariff), QStringLiteral("АВИА"));
  EXPECT_EQ(d.record.Str(Vupl::TariffMark), QStringLiteral("М"));
  EXPECT_EQ(d.record.Str(Vupl::FormTypeText), QStringLiteral("ПОЛНАЯ"));
  for (int field : {Vupl::AccInsurance, Vupl::AccFunded, Vupl::AccAddTariff})
    EXPECT_DOUBLE_EQ(d.record.Real(field), made.record.Real(field)) << field;
  // Rounding is off, so the insurance sum keeps its kopecks.
  EXPECT_DOUBLE_EQ(d.record.Real(Vupl::AccInsurance), 1000.55);
  ASSERT_EQ(d.children.size(), made.children.size());
  for (size_t i = 0; i < d.children.size(); ++i) {
    EXPECT_EQ(d.children[i].record.Type(), made.children[i].record.Type()) << i;
    EXPECT_EQ(d.children[i].record.Int(YearSums::Year), made.children[i].record.Int(YearSums::Year)) << i;
    for (int field : {YearSums::Insurance, YearSums::Funded, YearSums::AddTariff})
      EXPECT_DOUBLE_EQ(d.children[i].record.Real(field), made.children[i].record.Real(field)) << i;
  }
}

TEST_F(Adv11Test, PrintedFormShowsTheSums) {
  struct {
    bool roubles;
    const char* insurance;
    const char* debtStart2002;
  } cases[] = {{true, "1001.00", "10.00"}, {false, "1000.55", "10.50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.roubles);
    TADV11 doc(f.Box(), false);
    doc.SetRoundSums11(c.roubles);
    doc.ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; o.date = QDate(2005, 1, 15); });
    // The statement date feeds onDate, while CurrDate comes from the pinned clock, 20 January.
    doc.SetStatementDate(QDate(2005, 1, 12));
    QVariant v;
    ASSERT_TRUE(doc.FormValue("CalcInsurePart", v));
    EXPECT_EQ(v.toString(), QString::fromUtf8(c.insurance));
    ASSERT_TRUE(doc.FormValue("onDate", v));
    EXPECT_EQ(v.toString(), U("\"12\" января 2005"));
    ASSERT_TRUE(doc.FormValue("AddTarifCode", v));
    EXPECT_EQ(v.toString(), U("АВИА"));
    ASSERT_TRUE(doc.FormValue("CurrDate", v));
    EXPECT_EQ(v.toString(), U("\"20\" января 2005"));
    const auto debt = doc.FormRows("DebtStart");
    ASSERT_EQ(debt.size(), 2u) << "every row prints, even one of zero roubles";
    EXPECT_EQ(debt[0].value("inspart"), QString::fromUtf8(c.debtStart2002));
    EXPECT_EQ(doc.FormRows("Payments").size(), 1u);
    EXPECT_EQ(doc.FormRows("DebtEnd").size(), 2u);

    // The dump is searched for the sum as printed, with a blank between thousands and a comma
    // before the kopecks.
    const TPreparedReport form = DocForms::PrepareCurrent(doc, {QStringLiteral(KVARIS_REPORTS_DIR)});
    EXPECT_GE(form.PageCount(), 1);
    const QString text = form.Dump();
    EXPECT_TRUE(text.contains(c.roubles ? U("1 001,00") : U("1 000,55"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("АВИА")));
  }
  QVariant v;
  TADV11 zero(f.Box(), false);
  // The restriction is released before the table is searched for the СХ row.
  only.reset();
  TDbTable& due = f.db.T("DBF_OrgDue");
  ASSERT_TRUE(due.Locate("CATCODE", U("СХ")));
  due.Edit();
  due.SetString("ADDPART", "0.00");
  due.Post();
  ASSERT_TRUE(zero.FormValue("CalcAddTarif", v));
  EXPECT_EQ(v.toString(), QString()) << "a sum of 0 prints empty";
}

}  // namespace
