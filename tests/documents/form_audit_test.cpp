// The form audit: every printed form filled from awkward persons (each text
// field as long as its field allows, words or one unbroken word, text that
// looks like a template's markup), written to PDF and read back with
// poppler's text extraction. Every value a page shows must be there whole,
// on that page, and fit its box; and the person's own values must reach
// the form uncut.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "codes/clock.h"
#include "doc_fixture.h"
#include "documents/form_audit_support.h"
#include "documents/adv11.h"
#include "documents/adv_docs.h"
#include "documents/doc_forms.h"
#include "documents/dsv_docs.h"
#include "documents/szv4.h"
#include "documents/szvk.h"
#include "dues/statement_store.h"
#include "platform/report/report_fit.h"
#include "platform/report/report_painter.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"

namespace {

using namespace FormAudit;

const QStringList kFolders{QStringLiteral(KVARIS_REPORTS_DIR)};

// ---------------------------------------------------------------- persons

struct TPersonCase {
  const char* what;
  TStyle style;
};

const QStringList kPersonCodes{"PFNUM", "SEX", "FULLINFSET", "LIVECOND", "OFFICE"};

// A person whose every text is as long as its field: the questionnaire,
// the year's change and duplicate rows, contributions and periods with
// privileged lines (enough of them to need a second sheet).
qint64 AwkwardPerson(TDocFixture& f, TStyle style) {
  const qint64 key = f.AddPerson({{"PFNUM", "11223344595"}, {"BIRTHDAY", QDate(1970, 2, 1)}, {"TDOC", 9},
                                  {"BCOUNTRY", 643}, {"F_INDEX", 101000}, {"INDEX", 999999}, {"SEX", U("Ж")},
                                  {"DATEGIVE", QDate(1999, 12, 31)}});
  TDbTable& p = f.db.T("Dbf_PersInfo");
  EXPECT_TRUE(p.Locate("UNIQNUM", key));
  FillText(p, style, kPersonCodes);
  f.AddYearRow("Dbf_Change", key, {{"TDOC", 9}, {"CANCNAME", 1}, {"DATEGIVE", QDate(2000, 1, 1)}});
  TDbTable& change = f.db.T("Dbf_Change");
  FillText(change, style, kPersonCodes);
  f.AddYearRow("Dbf_Dubl", key, {{"TDOC", 9}, {"DATAMARK", 2}});
  FillText(f.db.T("Dbf_Dubl"), style, kPersonCodes);
  f.AddYearRow("Dbf_PersDue", key, {{"CATCODE", U("НР")}, {"INSURPART", 99999999.99}, {"ACCUMPART", 9999999.99},
                                    {"PrevIns", 99999.99}});
  for (int m = 1; m <= 12; ++m) {
    const qint64 stage = f.AddStage(key, {{"PER_BEGIN", QDate(2004, m, 1)}, {"PER_END", QDate(2004, m, 28)},
                                          {"SPEC_COND", U("ЗП12А")}, {"TER_COND", U("РКС")}, {"REGKOEF", 1.7},
                                          {"POSCODE", U("23200000-11455")}, {"STG_RSN", U("ВОДОЛАЗ")},
                                          {"WRK_RSN", U("ЗП80ПД")}});
    if (m % 4 == 1) f.AddPriv(stage, {{"SPEC_COND", U("27-ПД")}, {"POSCODE", U("12345678-99999")}});
  }
  f.Add("Dbf_ConvOrg", {{"UNIQNUM", 1}, {"UNIQLEV1", key}, {"ACTCODE", U("РАБОТА")}});
  FillText(f.db.T("Dbf_ConvOrg"), style, {"ACTCODE"});
  f.Add("Dbf_ConvStage", {{"UNIQNUM", 1}, {"UNIQLEV1", 1}, {"PER_BEGIN", QDate(1990, 1, 1)},
                          {"PER_END", QDate(1991, 6, 30)}, {"TER_COND", U("РКС")}});
  FillText(f.db.T("Dbf_ConvStage"), style, {"TER_COND", "SPEC_COND", "STG_RSN", "WRK_RSN", "POSCODE"});
  return key;
}

void AwkwardOrganisation(TDocFixture& f, TStyle style) {
  TDbTable& org = f.db.T("Dbf_Organiz");
  if (org.RecordCount() == 0) {
    org.Append();
    org.Post();
  }
  org.First();
  FillText(org, style, {"REGNUM", "INN", "KPP"});
}

// ---------------------------------------------------------------- forms

struct TFormCase {
  const char* what;
  // The form's pages for the person; the fields of the person's row that
  // the form must show whole.
  std::function<TPreparedReport(TDocFixture&, qint64)> prepare;
  std::vector<const char*> fields;
};

template <class TDoc>
TPreparedReport PersonForm(TDocFixture& f, qint64 person) {
  f.GoTo(person);
  TDoc doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; o.date = QDate(2005, 1, 15); });
  return DocForms::PrepareCurrent(doc, kFolders);
}

TPreparedReport PackForms(TDocFixture& f, qint64, bool list) {
  TSZV4 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.roundSums = false; });
  f.Form(doc);
  if (!list) return DocForms::PrepareInventory(doc, kFolders);
  doc.ListFirst();
  return DocForms::PrepareList(doc, kFolders);
}

TPreparedReport Statement(TDocFixture& f, qint64) {
  TStatement s;
  s.year = TDocFixture::kYear;
  s.catCode = U("НР");
  s.dateFill = QDate(2005, 1, 10);
  s.menCount = 9999;
  s.in4xCount = 999;
  s.insPart = 99999999999;
  for (int y = 1990; y < 2005; ++y) {
    TDueRow r;
    r.year = y;
    r.ins = 9999999999;
    r.acc = 999999999;
    r.add = 99999999;
    s.begDebt.push_back(r);
    s.paid.push_back(r);
    s.endDebt.push_back(r);
  }
  StatementStore::Save(f.Box(), s);
  StatementStore::TOnlyStatement only(f.Box(), s.uniqNum);
  EXPECT_TRUE(only.Ok());
  TADV11 doc(f.Box(), false);
  doc.ChangeOptions([&](TDocOptions& o) { o.year = TDocFixture::kYear; });
  doc.SetStatementDate(s.dateFill);
  return DocForms::PrepareCurrent(doc, kFolders);
}

const TFormCase kForms[] = {
    {"adv1", PersonForm<TADV1>,
     {"FAM", "NAME1", "NAME2", "BSETTLE", "BDISTR", "BREGION", "NDOC", "WHOGIVE", "CITY", "STREET", "F_CITY",
      "F_STREET", "PHONE"}},
    {"adv2", PersonForm<TADV2>, {"FAM", "NAME1", "NAME2", "NDOC", "WHOGIVE"}},
    {"adv3", PersonForm<TADV3>, {"FAM", "NAME1", "NAME2", "NDOC", "WHOGIVE"}},
    {"szv41", PersonForm<TSZV4>, {"FAM", "NAME1", "NAME2", "F_CITY", "F_STREET", "F_HOUSE", "F_FLAT"}},
    {"szvk", PersonForm<TSZVK>, {"FAM", "NAME1", "NAME2"}},
    {"dsv1", PersonForm<TDSV1>, {"FAM", "NAME1", "NAME2"}},
    {"adv61", [](TDocFixture& f, qint64 p) { return PackForms(f, p, false); }, {}},
    {"list", [](TDocFixture& f, qint64 p) { return PackForms(f, p, true); }, {"FAM", "NAME1", "NAME2"}},
    {"adv11", Statement, {}},
};

// ---------------------------------------------------------------- reading back

void PrintTo(const TFormCase& c, std::ostream* os) { *os << c.what; }
void PrintTo(const TPersonCase& c, std::ostream* os) { *os << c.what; }

class FormAudit : public ::testing::TestWithParam<std::tuple<TFormCase, TPersonCase>> {};

TEST_P(FormAudit, EveryValueIsPrintedWholeOnItsPage) {
  EnsureGuiApplication();
  const auto& [form, person] = GetParam();
  TClockPin today{QDate(2005, 1, 20)};
  TDocFixture f;
  f.Add("Dbf_CLDocum", {{"NUM", 9}, {"ST_CODE", U("ПРОЧЕЕ")}, {"NAME", U("Прочее")}});
  AwkwardOrganisation(f, person.style);
  const qint64 key = AwkwardPerson(f, person.style);
  const TPreparedReport pages = form.prepare(f, key);
  ASSERT_GE(pages.PageCount(), 1);

  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
  ReportPainter::WritePdf(pages, pdf);
  // A folder to keep the files in, for looking at them.
  if (const QString keep = qEnvironmentVariable("KVARIS_FORM_AUDIT_KEEP"); !keep.isEmpty())
    QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("%1_%2.pdf").arg(QString::fromLatin1(form.what),
                                                                        QString::fromLatin1(person.what))));
  const QStringList read = PdfPages(pdf);
  ExpectEveryValueWhole(pages, read, form.what);

  // The person's own values reach the form uncut.
  TDbTable& row = f.db.T("Dbf_PersInfo");
  ASSERT_TRUE(row.Locate("UNIQNUM", key));
  const QString all = read.join(QString());
  for (const char* field : form.fields) {
    const QString value = row.GetString(QString::fromLatin1(field)).trimmed().remove(QRegularExpression("\\s"));
    EXPECT_TRUE(all.contains(value)) << form.what << ": " << field << " = " << value.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    FormsByPersons, FormAudit,
    ::testing::Combine(::testing::ValuesIn(kForms),
                       ::testing::Values(TPersonCase{"words", TStyle::Words}, TPersonCase{"oneword", TStyle::OneWord},
                                         TPersonCase{"markup", TStyle::Markup})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).what) + "_" + std::get<1>(info.param).what;
    });

}  // namespace

namespace {

// A form printed alone (the card's print, `doc show --pdf`) names what its
// boxes cannot hold to the user, as a pack's protocol does; a form whose
// values all fit says nothing.
TEST(FormAlone, ValuesItsBoxesCannotHoldAreNamedToTheUser) {
  EnsureGuiApplication();
  TDocFixture f;
  const qint64 key = f.AddPerson({{"FAM", U("КОНСТАНТИНОПОЛЬСКАЯ-ЩЕРБАКОВА")}, {"NAME1", U("ЕЛИЗАВЕТА")},
                                  {"PFNUM", "11223344595"}});
  QFile narrow(f.dir.filePath(QStringLiteral("Narrow.frf")));
  ASSERT_TRUE(narrow.open(QIODevice::WriteOnly));
  narrow.write(R"(<report><band type="title" height="20">
      <text x="0" y="0" w="4" h="3" size="6">[FAM]</text>
      <text x="20" y="0" w="80" h="5">[NAME1]</text></band></report>)");
  narrow.close();
  struct TCase {
    const char* what;
    QString form;
    QStringList warnings;
  } cases[] = {
      {"narrow", narrow.fileName(),
       {U("Не все значения помещаются в поля формы; они напечатаны за границами полей:\nЛист 1: не помещается в "
          "поле формы: КОНСТАНТИНОПОЛЬСКАЯ-ЩЕРБАКОВА")}},
      {"shipped", QString(), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    f.db.Io().messages.clear();
    f.GoTo(key);
    TADV1 doc(f.Box(), false);
    if (!c.form.isEmpty()) {
      ASSERT_TRUE(doc.SetFormTemplate(1, c.form));
    }
    const TPreparedReport form = DocForms::PrepareCurrent(doc, kFolders);
    const QStringList named = DocForms::WarnOverflows(f.Box(), form);
    EXPECT_EQ(f.db.Io().Texts("warning"), c.warnings);
    // The command line's --json lists the same values.
    EXPECT_EQ(named.size(), c.warnings.size()) << named.join('|').toStdString();
  }
}

}  // namespace
