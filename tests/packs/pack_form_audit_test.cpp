// The form audit of the forms printed by packs: SZV-4-2 sheets of seven
// persons, SZV-1/SZV-3 and the register DSV-3. Each pack is formed by the
// engine from awkward persons (every text as long as its field), its
// printout written to PDF and read back with poppler; every value stands
// whole on its page, and every value of each person's record is read back
// against the tables it came from (and the SZV-4-2 numbers against the
// pack file and the inventory).
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "codes/clock.h"
#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "documents/form_audit_support.h"
#include "packs/pack_forming.h"
#include "platform/report/report_format.h"
#include "platform/report/report_painter.h"
#include "storage/cfg_rec.h"
#include "storage/data_box.h"
#include "support/qt_printers.h"

namespace {

using namespace FormAudit;

const TStyle kStyles[] = {TStyle::Words, TStyle::OneWord, TStyle::Markup};

// An insurance number of nine digits from `n` with its check number.
QString InsuranceNumber(int n) {
  const QString digits = QStringLiteral("%1").arg(100000000 + n * 7919, 9, 10, QLatin1Char('0'));
  int sum = 0;
  for (int i = 0; i < 9; ++i) sum += digits[i].digitValue() * (9 - i);
  int check = sum % 101;
  if (check == 100) check = 0;
  return digits + QStringLiteral("%1").arg(check, 2, 10, QLatin1Char('0'));
}

// A person of style `n % 3` with every text as long as its field; the
// surname begins with the person's number, so that no two are alike.
qint64 AwkwardPerson(TDocFixture& f, int n) {
  const qint64 key = f.AddPerson({{"PFNUM", InsuranceNumber(n)}, {"BIRTHDAY", QDate(1970, 2, 1)}, {"SEX", U("Ж")},
                                  {"F_INDEX", 101000}, {"DECLADDPAY", true}, {"DATEDECLAP", QDate(2009, 3, 10)}});
  TDbTable& p = f.db.T("Dbf_PersInfo");
  EXPECT_TRUE(p.Locate("UNIQNUM", key));
  FillText(p, kStyles[n % 3], {"PFNUM", "SEX", "FULLINFSET", "LIVECOND", "OFFICE"});
  p.Edit();
  p.SetString("FAM", QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) + p.GetString("FAM").trimmed().mid(2));
  p.Post();
  return key;
}

void AwkwardOrganisation(TDocFixture& f) {
  TDbTable& org = f.db.T("Dbf_Organiz");
  if (org.RecordCount() == 0) {
    org.Append();
    org.Post();
  }
  org.First();
  FillText(org, TStyle::Words, {"REGNUM", "INN", "KPP"});
}

// A run's printout, the PDF's pages read back, and the pack files written.
struct TPrinted {
  TPreparedReport pages;
  QStringList read;
  QStringList files;  // each pack file's lines
};

TPrinted FormAndRead(TDocFixture& f, TFormingOptions o) {
  TPrinted out;
  QTemporaryDir keep;
  f.Box().Cfg().TemplatePath = QStringLiteral(KVARIS_REPORTS_DIR);
  o.date = QDate(2005, 1, 15);
  o.testMode = true;
  o.countForms = true;
  o.printForms = true;
  o.keepFolder = keep.path();
  o.printout = [&out](const TPreparedReport& pages, const TFormedPack&) { out.pages.Append(pages); };
  const TFormingResult r = TPackForming(f.Box()).Run(o);
  EXPECT_FALSE(r.packs.isEmpty());
  for (const TFormedPack& p : r.packs) {
    if (o.xml) continue;
    out.files << TDocFixture::Lines(QDir(keep.path()).filePath(p.fileName)).join(QLatin1Char('\n'));
  }
  if (out.pages.IsEmpty()) return out;
  const QString pdf = QDir(keep.path()).filePath(QStringLiteral("pack.pdf"));
  ReportPainter::WritePdf(out.pages, pdf);
  if (const QString dir = qEnvironmentVariable("KVARIS_FORM_AUDIT_KEEP"); !dir.isEmpty())
    QFile::copy(pdf, QDir(dir).filePath(out.pages.Page(out.pages.PageCount() - 1).report->name + ".pdf"));
  out.read = PdfPages(pdf);
  return out;
}

QString Money(const TDbTable& t, const char* field) {
  return ReportFormat::Apply(TReportFormat::Money, t.GetString(field).trimmed());
}
QString Date(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }
QString Snils(const QString& n) { return ReportFormat::Apply(TReportFormat::InsuranceNumber, n); }

// The one row of `rows` that shows the insurance number; fails when there
// is none or more than one.
const TPageValues* RowOf(const std::vector<TPageValues>& rows, const QString& pfnum) {
  const TPageValues* found = nullptr;
  for (const TPageValues& r : rows)
    if (r.values.value("PFNUM") == Snils(pfnum) || r.values.value("PFNUM") == pfnum) {
      EXPECT_EQ(found, nullptr) << "twice: " << pfnum.toStdString();
      found = &r;
    }
  EXPECT_NE(found, nullptr) << "missing: " << pfnum.toStdString();
  return found;
}

// Each expected value is the row's own and stands whole on its PDF page.
void ExpectRow(const TPageValues& row, const QStringList& read, const QList<QPair<const char*, QString>>& expected) {
  for (const auto& [name, value] : expected) {
    EXPECT_EQ(row.values.value(QString::fromLatin1(name)), value) << name;
    EXPECT_TRUE(read.value(row.page).contains(NoSpace(value))) << name << " on page " << row.page + 1 << ": "
                                                               << value.toStdString();
  }
}

// ---------------------------------------------------------------- SZV-4-2

// Nine short-form persons: one pack, two sheets (seven and two persons).
// Every row shows its person's record as the tables hold it and the
// number the pack file gives the person; each sheet says which document
// of the pack it is, and the inventory counts those documents.
TEST(PackFormAudit, Szv42SheetsShowEveryPersonsRecordAndTheirNumbers) {
  EnsureGuiApplication();
  TClockPin today{QDate(2005, 1, 20)};
  TDocFixture f;
  AwkwardOrganisation(f);
  std::vector<qint64> persons;
  for (int n = 0; n < 9; ++n) {
    const qint64 key = AwkwardPerson(f, n);
    f.AddYearRow("Dbf_PersDue", key, {{"CATCODE", U("НР")}, {"INSURPART", 99999999.99 - n},
                                      {"ACCUMPART", 9999999.01 + n}, {"ADDTARIF", 999999.5 + n}});
    f.AddStage(key, {{"PER_BEGIN", QDate(2004, 1 + n, 2)}, {"PER_END", QDate(2004, 12, 31 - n)}});
    persons.push_back(key);
  }
  TFormingOptions o;
  o.mode = Codes::kModeSZV4;
  o.year = TDocFixture::kYear;
  o.roundSums = false;
  const TPrinted printed = FormAndRead(f, o);
  ASSERT_EQ(printed.files.size(), 1);
  ExpectEveryValueWhole(printed.pages, printed.read, "szv42");

  // The numbers the file gives its ИН42 documents, by insurance number.
  QHash<QString, QString> numberInFile;
  for (const QString& line : printed.files[0].split(QLatin1Char('\n')))
    if (line.startsWith(U("\"ИН42\","))) {
      const QStringList fields = line.split(QLatin1Char(','));
      numberInFile.insert(QString(fields[2]).remove(QLatin1Char('"')), fields[1]);
    }
  ASSERT_EQ(numberInFile.size(), 9);

  const std::vector<TPageValues> rows = ValueRows(printed.pages, QStringLiteral("SZV42"));
  TDbTable& p = f.db.T("Dbf_PersInfo");
  TDbTable& due = f.db.T("Dbf_PersDue");
  TDbTable& stage = f.db.T("Dbf_Stage");
  for (qint64 key : persons) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(p.Locate("UNIQNUM", key));
    ASSERT_TRUE(due.Locate("UNIQLEV1", key));
    ASSERT_TRUE(stage.Locate("UNIQLEV1", key));
    const QString pfnum = p.GetString("PFNUM").trimmed();
    const TPageValues* row = RowOf(rows, pfnum);
    if (!row) continue;
    ExpectRow(*row, printed.read,
              {{"PFNUM", Snils(pfnum)},
               {"FAM", p.GetString("FAM").trimmed()},
               {"NAME1", p.GetString("NAME1").trimmed()},
               {"NAME2", p.GetString("NAME2").trimmed()},
               {"INSURPART", Money(due, "INSURPART")},
               {"ACCUMPART", Money(due, "ACCUMPART")},
               {"ADDTARIF", Money(due, "ADDTARIF")},
               {"PER_BEGIN", Date(stage.GetDate("PER_BEGIN"))},
               {"PER_END", Date(stage.GetDate("PER_END"))},
               {"F_MANNO", numberInFile.value(Snils(pfnum))}});
  }

  // The sheets are the pack's documents 1 and 2, as the inventory counts.
  QStringList sheetNumbers;
  for (const TPageValues& r : rows)
    if (r.values.contains("F_DOCNO")) sheetNumbers << r.values.value("F_DOCNO");
  EXPECT_EQ(sheetNumbers, (QStringList{"1", "2"}));
  const std::vector<TPageValues> inventory = ValueRows(printed.pages, QStringLiteral("ADV61"));
  QHash<QString, QString> counts;
  for (const TPageValues& r : inventory) counts.insert(r.values);
  EXPECT_EQ(counts.value("SZV4_DOCAMOUNT"), "2");
  EXPECT_EQ(counts.value("SZV4_PEOPLEAMOUNT"), "9");
}

// ---------------------------------------------------------------- SZV-1, SZV-3

struct TOlderCase {
  const char* what;
  int year, quarter;
  const char* report;
  const char* quarters;
  int firstMonth, lastMonth;
};

void PrintTo(const TOlderCase& c, std::ostream* os) { *os << c.what; }

class OlderFormAudit : public ::testing::TestWithParam<TOlderCase> {};

// Each person's form shows the contribution row, the months of the
// reporting period with their sums and the periods within it, as the
// tables hold them, and the quarters of the period.
TEST_P(OlderFormAudit, EveryPersonsRecordIsReadBackFromTheForm) {
  const TOlderCase& c = GetParam();
  EnsureGuiApplication();
  TClockPin today{QDate(2005, 1, 20)};
  TDocFixture f;
  f.SetYear(c.year);
  AwkwardOrganisation(f);
  std::vector<qint64> persons;
  for (int n = 0; n < 3; ++n) {
    const qint64 key = AwkwardPerson(f, n);
    f.AddYearRow("Dbf_PersDue", key,
                 {{"CATCODE", U("НР")}, {"FormType", U("ИСХД")}, {"ContrDate", QDate(c.year, 1, 10)},
                  {"SumPayOrg", 99999999.99 - n}, {"SumTaxPers", 9999999.5 + n}});
    FillText(f.db.T("Dbf_PersDue"), kStyles[n], {"CATCODE", "FORMTYPE", "CURRTYPE", "PAYTYPE", "DOPCODE"});
    for (int m = 1; m <= 12; ++m)
      f.AddYearRow("Dbf_Pays", key, {{"MonthNo", m}, {"Sum", 1000000.0 * m + n + 0.25}, {"SumDis", 10.0 * m}});
    f.AddStage(key, {{"PER_BEGIN", QDate(c.year, 1, 1)}, {"PER_END", QDate(c.year, 12, 31)},
                     {"TER_COND", U("РКС")}, {"REGKOEF", 1.7}});
    persons.push_back(key);
  }
  TFormingOptions o;
  o.mode = Codes::kModeOldInfo;
  o.year = c.year;
  o.quarter = c.quarter;
  o.roundSums = false;
  const TPrinted printed = FormAndRead(f, o);
  ExpectEveryValueWhole(printed.pages, printed.read, c.what);

  const QString report = QString::fromLatin1(c.report);
  const std::vector<TPageValues> rows = ValueRows(printed.pages, report);
  TDbTable& p = f.db.T("Dbf_PersInfo");
  TDbTable& due = f.db.T("Dbf_PersDue");
  TDbTable& pays = f.db.T("Dbf_Pays");
  for (qint64 key : persons) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(p.Locate("UNIQNUM", key));
    ASSERT_TRUE(due.Locate("UNIQLEV1", key));
    const TPageValues* title = RowOf(rows, p.GetString("PFNUM").trimmed());
    if (!title) continue;
    ExpectRow(*title, printed.read,
              {{"FAM", p.GetString("FAM").trimmed()},
               {"NAME1", p.GetString("NAME1").trimmed()},
               {"NAME2", p.GetString("NAME2").trimmed()},
               {"CONTRNO", due.GetString("CONTRNO").trimmed()},
               {"CONTRDATE", Date(due.GetDate("CONTRDATE"))},
               {"SUMPAYORG", Money(due, "SUMPAYORG")},
               {"SUMTAXPERS", Money(due, "SUMTAXPERS")},
               {"QUARTLIST", U(c.quarters)}});
    // The months of the period, their sums and the period's totals; the
    // person's pages are the ones after the title up to the next person's.
    qint64 total = 0, totalDis = 0;
    QStringList months;
    for (pays.First(); !pays.Eof(); pays.Next()) {
      const int month = int(pays.GetInt("MONTHNO"));
      if (pays.GetInt("UNIQLEV1") != key || month < c.firstMonth || month > c.lastMonth) continue;
      total += qRound64(pays.GetNumber("SUM") * 100);
      totalDis += qRound64(pays.GetNumber("SUMDIS") * 100);
      months << Money(pays, "SUM");
    }
    QString personPages;
    for (int i = title->page; i < printed.pages.PageCount(); ++i) {
      if (i > title->page && printed.pages.Page(i).report->name == report &&
          std::any_of(rows.begin(), rows.end(), [i](const TPageValues& r) { return r.page == i && r.values.contains("PFNUM"); }))
        break;
      personPages += printed.read.value(i);
    }
    for (const QString& m : months) EXPECT_TRUE(personPages.contains(NoSpace(m))) << m.toStdString();
    auto money = [](qint64 k) { return ReportFormat::Apply(TReportFormat::Money, QString::number(double(k) / 100.0, 'f', 2)); };
    EXPECT_TRUE(personPages.contains(NoSpace(money(total)))) << money(total).toStdString();
    EXPECT_TRUE(personPages.contains(NoSpace(money(totalDis)))) << money(totalDis).toStdString();
    EXPECT_EQ(months.size(), c.lastMonth - c.firstMonth + 1);
    // The one period, cut to the reporting period.
    const QDate first(c.year, c.firstMonth, 1);
    const QDate last = QDate(c.year, c.lastMonth, 1).addMonths(1).addDays(-1);
    EXPECT_TRUE(personPages.contains(Date(first) + Date(last))) << Date(first).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, OlderFormAudit,
                         ::testing::Values(TOlderCase{"szv1_year", 2000, 0, "SZV1", "1,2,3,4", 1, 12},
                                           TOlderCase{"szv1_half", 1999, 4, "SZV1", "3,4", 7, 12},
                                           TOlderCase{"szv3_quarter", 2001, 5, "SZV3", "1", 1, 3}),
                         [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------- DSV-3

// The register of one payment order: every line shows the person and the
// contributions of the order as the tables hold them; the totals and the
// order's own number and dates.
TEST(PackFormAudit, Dsv3RegisterShowsEveryLineOfTheOrder) {
  EnsureGuiApplication();
  TClockPin today{QDate(2009, 6, 20)};
  TDocFixture f;
  f.SetYear(2009);
  AwkwardOrganisation(f);
  TDbTable& org = f.db.T("Dbf_Organiz");
  org.First();
  org.Edit();
  org.SetString("OPFRName", U("УПФР В ЦАО"));
  org.Post();
  f.Add("Dbf_PayCharges", {{"UniqNum", 7}, {"PayNum", "1234567890"}, {"PayDate", QDate(2009, 4, 1)},
                           {"MakeDate", QDate(2009, 4, 3)}, {"TotalSum", 0.0}});
  std::vector<qint64> persons;
  qint64 total = 0;
  for (int n = 0; n < 20; ++n) {
    const qint64 key = AwkwardPerson(f, n);
    f.AddYearRow("Dbf_AddPays", key, {{"PayChargID", 7}, {"Sum", 99999.99 - n}, {"SumOrg", 9999.5 + n}});
    total += qRound64((99999.99 - n) * 100) + qRound64((9999.5 + n) * 100);
    persons.push_back(key);
  }
  TDbTable& order = f.db.T("Dbf_PayCharges");
  order.First();
  order.Edit();
  order.SetFieldValue("TotalSum", double(total) / 100.0);
  order.Post();

  TFormingOptions o;
  o.mode = Codes::kModeDSV3;
  o.year = 2009;
  o.xml = true;
  o.payChargId = 7;
  const TPrinted printed = FormAndRead(f, o);
  ExpectEveryValueWhole(printed.pages, printed.read, "dsv3");

  const std::vector<TPageValues> rows = ValueRows(printed.pages, QStringLiteral("DSV3"));
  TDbTable& p = f.db.T("Dbf_PersInfo");
  TDbTable& pays = f.db.T("Dbf_AddPays");
  for (qint64 key : persons) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(p.Locate("UNIQNUM", key));
    ASSERT_TRUE(pays.Locate("UNIQLEV1", key));
    const TPageValues* row = RowOf(rows, p.GetString("PFNUM").trimmed());
    if (!row) continue;
    ExpectRow(*row, printed.read,
              {{"FAM", p.GetString("FAM").trimmed()},
               {"NAME1", p.GetString("NAME1").trimmed()},
               {"NAME2", p.GetString("NAME2").trimmed()},
               {"SUM", Money(pays, "SUM")},
               {"SUMORG", Money(pays, "SUMORG")}});
  }
  QHash<QString, QString> all;
  for (const TPageValues& r : rows) all.insert(r.values);
  EXPECT_EQ(all.value("PAYNUM"), "1234567890");
  EXPECT_EQ(all.value("PAYDATE"), "01.04.2009");
  EXPECT_EQ(all.value("MAKEDATE"), "03.04.2009");
  EXPECT_EQ(all.value("TOTALSUM"),
            ReportFormat::Apply(TReportFormat::Money, QString::number(double(total) / 100.0, 'f', 2)));
  EXPECT_TRUE(printed.read.join(QString()).contains(NoSpace(all.value("TOTALSUM"))));
}

}  // namespace
