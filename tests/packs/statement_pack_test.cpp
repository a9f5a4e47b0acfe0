// The statement-of-payments pack through the forming engine: one ADV-11
// document from the chosen statement alone, in text and XML, registered
// with its stored file.
#include "packs/statement_pack.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../documents/doc_fixture.h"
#include "dues/statement_store.h"
#include "exchange/xml/format_xml.h"
#include "packs/pack_registry.h"

namespace {

// The fixture's working year; the first test also checks that forming leaves it unchanged.
constexpr int kYear = TDocFixture::kYear;

// Amounts are in hundredths. Row(2004, 50000) appears in the pack as the УПЛЧ record 2004,500.00.
TDueRow Row(int year, qint64 ins, qint64 acc = 0, qint64 add = 0) {
  TDueRow r;
  r.year = year;
  r.ins = ins;
  r.acc = acc;
  r.add = add;
  return r;
}

class StatementPackTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The template folder lets forming prepare the printed form, which the first test counts as
    // sheets.
    f.Box().Cfg().TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
    // A second statement with category СХ is saved first. The pack must be built from the chosen
    // statement alone, so its 555 must not show up.
    TStatement other;
    other.year = kYear;
    other.catCode = QStringLiteral("СХ");
    other.insPart = 555;
    StatementStore::Save(f.Box(), other);
    s.year = kYear;
    s.catCode = QStringLiteral("НР");
    s.tarif = QStringLiteral("Р");
    // In hundredths: 100055 is written 1000.55 and 20050 is written 200.50 in the ВУПЛ line.
    s.insPart = 100055;
    s.accPart = 20050;
    s.dateFill = QDate(2005, 1, 10);
    s.menCount = 2;
    s.in4xCount = 1;
    s.formType = QStringLiteral("ПОЛНАЯ");
    s.paid = {Row(2004, 50000)};
    StatementStore::Save(f.Box(), s);
  }
  TFormingOptions Options(bool xml) {
    // Starts from the default options for the working year, then fixes the date and folder so the
    // output can be compared. countForms is on so that printed sheets are counted.
    TFormingOptions o = StatementPack::DefaultOptions(f.Box(), kYear);
    o.xml = xml;
    o.date = QDate(2005, 1, 15);
    o.countForms = true;
    o.testMode = false;
    o.keepFolder = out.path();
    return o;
  }
  TDocFixture f;
  TStatement s;
  QTemporaryDir out;
};

TEST_F(StatementPackTest, FormsOneDocumentOfTheChosenStatementInBothFormats) {
  // With rounding off, the ВУПЛ line keeps 1000.55 rather than a whole sum.
  f.Box().Cfg().RoundADV11Sums = false;
  for (bool xml : {false, true}) {
    SCOPED_TRACE(xml);
    const TFormingResult r = StatementPack::Form(f.Box(), s.uniqNum, Options(xml));
    ASSERT_EQ(r.packs.size(), 1);
    const TFormedPack& p = r.packs[0];
    EXPECT_EQ(p.docType, QStringLiteral("ВУПЛ"));
    EXPECT_EQ(p.documents, 1);
    EXPECT_GE(p.sheets, 1) << "the printed form ADV_11.frf was prepared";
    const QString file = QDir(out.path()).filePath(p.fileName);
    if (!xml) {
      const QStringList lines = TDocFixture::Lines(file);
      // The text file holds six lines: four ahead of the document, the ВУПЛ line at index 4 and
      // its single paid record at index 5.
      ASSERT_EQ(lines.size(), 6);
      EXPECT_TRUE(lines[4].startsWith(U("\"ВУПЛ\",1,2004,\"10/01/2005\",1,2,\"НР\",\"\",\"Р\",1000.55,200.50,0.00,")))
          << lines[4].toStdString();
      EXPECT_EQ(lines[5], U("\"УПЛЧ\",2004,500.00,0.00,0.00"));
    } else {
      TFormatXML in;
      in.SetQuiet(true);
      ASSERT_TRUE(in.OpenFile(file)) << in.LastError().toStdString();
      ASSERT_TRUE(in.NextDocument()) << in.LastError().toStdString();
      EXPECT_EQ(in.Document().record.Type(), int(RecType::VUPL));
      EXPECT_DOUBLE_EQ(in.Document().record.Real(Vupl::AccInsurance), 1000.55);
      EXPECT_EQ(in.Document().CountOf(RecType::UPLCH), 1);
    }
    // The pack is registered under the uniqNum returned with it, with its document type and count.
    TPackRegistry reg(f.Box());
    const auto row = reg.Row(p.uniqNum);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->docType, QStringLiteral("ВУПЛ"));
    EXPECT_EQ(row->docsInPack, 1);
  }
  // The statement table is free again, and the working year as it was.
  TDbTable& due = f.db.T("DBF_OrgDue");
  // After forming, the statement table may keep no scope set to the chosen statement's number.
  EXPECT_FALSE(due.HasScope() && due.ScopeTop().toLongLong() == s.uniqNum);
  EXPECT_EQ(f.Box().ReportYear(), kYear);
}

TEST_F(StatementPackTest, RefusesOldYearsAndMissingStatements) {
  TFormingOptions o = Options(false);
  // Forming for 2001 gives no pack, and a warning is the last message written.
  o.year = 2001;
  const TFormingResult r = StatementPack::Form(f.Box(), s.uniqNum, o);
  EXPECT_TRUE(r.packs.isEmpty());
  ASSERT_FALSE(f.db.Io().Texts("warning").isEmpty());
  EXPECT_TRUE(f.db.Io().Texts("warning").back().startsWith(U("Формирование ведомости уплаты для отчетного периода")));
  // A number with no statement behind it makes Form throw TKvError rather than return an empty
  // result.
  EXPECT_THROW(StatementPack::Form(f.Box(), s.uniqNum + 100, Options(false)), TKvError);
}

}  // namespace
