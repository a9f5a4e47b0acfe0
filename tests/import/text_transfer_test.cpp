// Text import and export through a template, over a real database.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "import/text_transfer.h"
#include "platform/text.h"
#include "storage/data_box.h"
#include "storage/db_table.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"

namespace {

// Data and templates for these tests are Cp1251 bytes.
QByteArray Ansi(const QString& s) { return Text::Encode(s, Text::TCodePage::Cp1251); }

// A failed ASSERT in a void helper returns only from the helper; the calling test keeps running
// and will fail later on the missing file.
void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// On a failed open this records a failure and returns an empty array, so callers still compare
// against it.
QByteArray Read(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

// Ten fields numbered 0 to 9, separated by semicolons, with dotted dates and default quotes. It
// names PersInfo, Stage and PersDue fields, so a load through it wants both stages and dues.
const char* const kDelimited =
    "#USE_SEP\r\n#FLD_SEP=;\r\n#DATE_SEP=.\r\n{ NAME, NO, TYPE }\r\n"
    "PersInfo.FAM,0,#STR\r\nPersInfo.NAME1,1,#STR\r\nPersInfo.NAME2,2,#STR\r\nPersInfo.PFNUM,3,#STR\r\n"
    "PersInfo.BIRTHDAY,4,#DATE\r\nStage.PER_BEGIN,5,#DATE\r\nStage.PER_END,6,#DATE\r\n"
    "Stage.TER_COND,7,#STR\r\nPersDue.INSURPART,8,#REAL\r\nPersDue.M_WORKDIS,9,#WORD\r\n";

// The same ten fields in fixed columns, each start being the previous start plus width (0+40=40,
// ..., 127+15=142), with data in the DOS code page.
const char* const kFixed =
    "#OEM\r\n{ NAME, POS, LEN, TYPE }\r\n"
    "PersInfo.FAM,0,40,#STR\r\nPersInfo.NAME1,40,20,#STR\r\nPersInfo.NAME2,60,20,#STR\r\n"
    "PersInfo.PFNUM,80,14,#STR\r\nPersInfo.BIRTHDAY,94,10,#DATE\r\nStage.PER_BEGIN,104,10,#DATE\r\n"
    "Stage.PER_END,114,10,#DATE\r\nStage.TER_COND,124,3,#STR\r\nPersDue.INSURPART,127,15,#REAL\r\n"
    "PersDue.M_WORKDIS,142,2,#WORD\r\n";

// One test person. An empty insur means no PersDue row is written.
struct TPerson {
  QString fam, name1, name2, pf;
  QDate birth;
  QList<std::pair<QDate, QDate>> periods;
  QString insur;  // PersDue.INSURPART as text
  int workDis = 0;
};

// Each test gets its own temporary database and directory, so no stored person carries over
// between tests.
class TextTransfer : public ::testing::Test {
protected:
  TTempDatabase db;
  QTemporaryDir dir;
  QString Path(const QString& n) const { return dir.path() + "/" + n; }

  // UNIQNUM is read after Append and before Post, and the person's periods and dues link to it
  // through UNIQLEV1. Period keys start at 1000 + key*10, so key 1 gives 1010, 1011 and so on. The
  // due row takes the year of the last period's end, or 2004 when there are no periods.
  void AddPerson(const TPerson& p) {
    TDbTable& pers = db.T("Dbf_PersInfo");
    pers.Append();
    pers.SetString("FAM", p.fam);
    pers.SetString("NAME1", p.name1);
    pers.SetString("NAME2", p.name2);
    pers.SetString("PFNUM", p.pf);
    pers.SetDate("BIRTHDAY", p.birth);
    const qint64 key = pers.GetInt("UNIQNUM");
    pers.Post();
    TDbTable& st = db.T("Dbf_Stage");
    int year = 2004;
    qint64 uniq = 1000 + key * 10;
    for (const auto& [b, e] : p.periods) {
      st.Append();
      st.SetNumber("UNIQNUM", double(uniq++));
      st.SetNumber("UNIQLEV1", double(key));
      st.SetNumber("InfoYear", e.year());
      st.SetDate("PER_BEGIN", b);
      st.SetDate("PER_END", e);
      st.SetString("TER_COND", "РКС");
      st.Post();
      year = e.year();
    }
    if (!p.insur.isEmpty()) {
      TDbTable& due = db.T("Dbf_PersDue");
      due.Append();
      due.SetNumber("UNIQLEV1", double(key));
      due.SetNumber("InfoYear", year);
      due.SetString("INSURPART", p.insur);
      due.SetNumber("M_WORKDIS", p.workDis);
      due.Post();
    }
  }

  // Every person as "FAM|NAME1|NAME2|PFNUM|BIRTHDAY|periods|dues", sorted.
  QStringList Snapshot() {
    // Second views are used, so walking them does not move the tables the transfer itself works
    // on.
    QStringList out;
    auto pers = db.Box().OpenSecondView("Dbf_PersInfo");
    auto st = db.Box().OpenSecondView("Dbf_Stage");
    auto due = db.Box().OpenSecondView("Dbf_PersDue");
    st->SetTag("UniqLev1");
    due->SetTag("UniqLev1");
    for (pers->First(); !pers->Eof(); pers->Next()) {
      // The scope key is UNIQNUM zero-padded to ten digits (7 becomes "0000000007"), the form the
      // UniqLev1 tag is scoped with here.
      const QString key = QStringLiteral("%1").arg(pers->GetInt("UNIQNUM"), 10, 10, QChar('0'));
      QStringList periods, dues;
      st->SetScope(key);
      for (st->First(); !st->Eof(); st->Next())
        periods << st->GetString("InfoYear") + ":" + st->GetString("PER_BEGIN") + "-" + st->GetString("PER_END") + " " +
                       st->GetString("TER_COND");
      due->SetScope(key);
      for (due->First(); !due->Eof(); due->Next())
        dues << due->GetString("InfoYear") + ":" + due->GetString("INSURPART") + "/" + due->GetString("M_WORKDIS");
      // Periods are sorted within a person and the whole list at the end, so record order never
      // affects comparisons; dues are left in index order.
      periods.sort();
      out << QStringList{pers->GetString("FAM"), pers->GetString("NAME1"), pers->GetString("NAME2"),
                         pers->GetString("PFNUM"), pers->GetString("BIRTHDAY"), periods.join(","), dues.join(",")}
                 .join("|");
    }
    out.sort();
    return out;
  }

  // The stage and due flags are those the template asks for. The report is copied even when the
  // load fails, so tests can check errors.
  bool Import(const QByteArray& tpl, const QByteArray& data, TTransferReport* report = nullptr) {
    Write(Path("t.tpl"), tpl);
    Write(Path("data.txt"), data);
    TTextTransfer t(db.Box());
    EXPECT_TRUE(t.ReadTemplate(Path("t.tpl")));
    const bool ok = t.Load(Path("data.txt"), t.WantsStages(), t.WantsDues());
    if (report) *report = t.Report();
    return ok;
  }

  // The scope and filter are dropped first so First reaches every record. The loop deletes through
  // the TDbfTable base until Eof or a record number of 0.
  void ClearPersons() {
    for (const char* name : {"Dbf_PersInfo", "Dbf_Stage", "Dbf_PersDue"}) {
      TDbTable& t = db.T(name);
      t.ClearScope();
      t.SetFiltered(false);
      for (t.Dbf::TDbfTable::First(); !t.Eof() && t.RecNo() != 0; t.Dbf::TDbfTable::First()) t.Dbf::TDbfTable::Delete();
    }
  }
};

// The first person has two 2004 periods and a due, the second has neither, and the third has an
// apostrophe in the surname, a leap-day birth date and one period.
const QList<TPerson> kPersons = {
    {"ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "11223344595", QDate(1960, 5, 1),
     {{QDate(2004, 1, 1), QDate(2004, 3, 31)}, {QDate(2004, 5, 1), QDate(2004, 12, 31)}}, "1234.56", 2},
    {"ПЕТРОВА", "АННА", "СЕРГЕЕВНА", "12345678964", QDate(1975, 12, 31), {}, "", 0},
    {"О'КОННОР", "ДЖОН", "", "10000000001", QDate(1980, 2, 29), {{QDate(2004, 2, 1), QDate(2004, 2, 29)}}, "0.01", 0},
};

// Four lines are written: two for the first person's periods and one each for the others. On
// reload, the first person's second line finds the person its first line added, which gives 3
// added, 1 updated and 3 periods, for both the delimited and the fixed template.
TEST_F(TextTransfer, ExportThenImportReproducesPersonsPeriodsAndContributions) {
  for (const TPerson& p : kPersons) AddPerson(p);
  const QStringList before = Snapshot();
  ASSERT_EQ(before.size(), 3);
  for (const char* tpl : {kDelimited, kFixed}) {
    SCOPED_TRACE(tpl);
    Write(Path("t.tpl"), QByteArray(tpl));
    {
      TTextTransfer out(db.Box());
      ASSERT_TRUE(out.ReadTemplate(Path("t.tpl")));
      ASSERT_TRUE(out.UnLoad(Path("out.txt")));
      // One line per period, one for a person without periods.
      EXPECT_EQ(out.Report().linesWritten, 4);
      EXPECT_EQ(out.Report().personsExported, 3);
    }
    ClearPersons();
    ASSERT_TRUE(Snapshot().isEmpty());
    TTextTransfer in(db.Box());
    ASSERT_TRUE(in.ReadTemplate(Path("t.tpl")));
    ASSERT_TRUE(in.Load(Path("out.txt"), in.WantsStages(), in.WantsDues())) << in.Report().notes.join("\n").toStdString();
    EXPECT_EQ(in.Report().personsAdded, 3);
    EXPECT_EQ(in.Report().personsUpdated, 1);
    EXPECT_EQ(in.Report().periodsAdded, 3);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(db.Io().Texts("info").last(), QStringLiteral("Загрузка завершена"));
  }
}

// The stored PFNUM "12345678964" is written grouped as "123-456-789 64". With no periods or dues,
// the five stage and due fields are written bare and empty, without quotes.
TEST_F(TextTransfer, ExportWritesTheInsuranceNumberGroupedAndEmptyFieldsEmpty) {
  AddPerson(kPersons[1]);
  Write(Path("t.tpl"), QByteArray(kDelimited));
  TTextTransfer out(db.Box());
  ASSERT_TRUE(out.ReadTemplate(Path("t.tpl")));
  ASSERT_TRUE(out.UnLoad(Path("out.txt")));
  EXPECT_EQ(Text::Decode(Read(Path("out.txt")), Text::TCodePage::Cp1251),
            QStringLiteral("\"ПЕТРОВА\";\"АННА\";\"СЕРГЕЕВНА\";\"123-456-789 64\";\"31.12.1975\";;;;;\r\n"));
  EXPECT_EQ(db.Io().Texts("info").last(), QStringLiteral("Отгрузка завершена"));
}

// Both lines are one person, since lower-case names match upper-case ones. The second import
// matches both periods and updates them rather than adding. The 2004 dues stay one row whose
// values come from the second line (20.00/2), and the stored PFNUM keeps digits only.
TEST_F(TextTransfer, ImportingTheSameFileTwiceAddsNobodyAndNoPeriodTwice) {
  const QByteArray data = Ansi(
      "\"сидоров\";\"пётр\";\"\";\"111-222-333 44\";\"01.01.1970\";\"01.01.2004\";\"30.06.2004\";\"РКС\";\"10.00\";1\r\n"
      "\"СИДОРОВ\";\"ПЁТР\";\"\";\"111-222-333 44\";\"01.01.1970\";\"01.07.2004\";\"31.12.2004\";\"\";\"20.00\";2\r\n");
  TTransferReport r1, r2;
  ASSERT_TRUE(Import(kDelimited, data, &r1));
  const QStringList once = Snapshot();
  ASSERT_TRUE(Import(kDelimited, data, &r2));
  EXPECT_EQ(Snapshot(), once);
  EXPECT_EQ(r1.personsAdded, 1);
  EXPECT_EQ(r1.periodsAdded, 2);
  EXPECT_EQ(r2.personsAdded, 0);
  EXPECT_EQ(r2.periodsAdded, 0);
  EXPECT_EQ(r2.periodsUpdated, 2);
  ASSERT_EQ(once.size(), 1);
  // Names are kept upper case; the contributions of the year are one row.
  EXPECT_TRUE(once[0].startsWith("СИДОРОВ|ПЁТР||11122233344|01.01.1970|")) << once[0].toStdString();
  EXPECT_TRUE(once[0].endsWith("|2004:20.00/2")) << once[0].toStdString();
}

// A stored surname, a surname imported with otherwise identical names, and whether the import must
// update the stored person.
struct TNameCase {
  const char* what;
  const char* existing;  // surname already stored
  const char* imported;  // surname in the file
  bool same;             // the import edits the stored person
};

// Combines the database fixture with a parameter row.
class ImportMatching : public TextTransfer, public ::testing::WithParamInterface<TNameCase> {};

// PHONE is not a key field, so it only marks which record the import touched; exactly one record
// may end up with 555, and its surname must equal the imported one trimmed and upper-cased.
TEST_P(ImportMatching, ImportedNamesAreComparedAsDataAndExactly) {
  const TNameCase& c = GetParam();
  AddPerson({QString::fromUtf8(c.existing), "ИВАН", "ИВАНОВИЧ", "", QDate(1960, 1, 1), {}, "", 0});
  AddPerson({"ДРУГОЙ", "ИВАН", "ИВАНОВИЧ", "", QDate(1961, 1, 1), {}, "", 0});
  // Its upper-case key sorts between "ИВАНОВ" and a stored "Иванов".
  AddPerson({"ИВАНОВО", "ИВАН", "ИВАНОВИЧ", "", QDate(1962, 1, 1), {}, "", 0});
  const QByteArray tpl = "#USE_SEP\r\n#STR_SEP2=<,>\r\nFAM,0,#STR\r\nNAME1,1,#STR\r\nNAME2,2,#STR\r\nPHONE,3,#STR\r\n";
  const QByteArray data = Ansi(QStringLiteral("<%1>,<ИВАН>,<ИВАНОВИЧ>,<555>\r\n").arg(QString::fromUtf8(c.imported)));
  TTransferReport r;
  ASSERT_TRUE(Import(tpl, data, &r)) << c.what;
  EXPECT_EQ(r.personsUpdated, c.same ? 1 : 0) << c.what;
  EXPECT_EQ(r.personsAdded, c.same ? 0 : 1) << c.what;
  // Nobody else got the phone number.
  int phones = 0;
  auto pers = db.Box().OpenSecondView("Dbf_PersInfo");
  for (pers->First(); !pers->Eof(); pers->Next())
    if (pers->GetString("PHONE") == "555") {
      ++phones;
      EXPECT_EQ(pers->GetString("FAM"), Text::Upper(QString::fromUtf8(c.imported).trimmed())) << c.what;
    }
  EXPECT_EQ(phones, 1) << c.what;
}

// Quotes, ".OR." and brackets in the imported name are compared as plain text, never matching
// another stored person. A prefix does not match in either direction. Case and surrounding blanks
// are ignored on both the stored and the imported side.
INSTANTIATE_TEST_SUITE_P(
    Names, ImportMatching,
    ::testing::Values(TNameCase{"the same name", "ИВАНОВ", "ИВАНОВ", true},
                      TNameCase{"a quote in the name", "Д\"АРТАНЬЯН", "Д\"АРТАНЬЯН", true},
                      TNameCase{"a quote that would close an expression", "ИВАНОВ", "ИВАНОВ\".OR.\"\"=\"", false},
                      TNameCase{".OR. in the name", "ИВАНОВ", "X\".OR.FAM=\"ДРУГОЙ", false},
                      TNameCase{"a bracket", "ИВАНОВ", "ИВАНОВ)", false},
                      TNameCase{"a prefix of a stored name", "ИВАНОВСКИЙ", "ИВАНОВ", false},
                      TNameCase{"a stored prefix of the name", "ИВАНОВ", "ИВАНОВСКИЙ", false},
                      TNameCase{"other case, blanks around", "ИВАНОВ", " иванов ", true},
                      TNameCase{"stored in mixed case", "Иванов", "ИВАНОВ", true},
                      TNameCase{"stored in lower case, imported mixed", "иванов", "Иванов", true},
                      TNameCase{"stored in mixed case, another name", "Иванова", "ИВАНОВ", false}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(TextTransfer, AMalformedLineStopsTheRunWithItsNumberAndEarlierLinesStay) {
  const QByteArray data = Ansi(
      "\"ПЕРВЫЙ\";\"А\";\"Б\";\"111-111-111 11\";\"01.01.1970\";\"01.01.2004\";\"31.12.2004\";\"\";\"1.00\";1\r\n"
      "\"ВТОРОЙ\";\"А\";\"Б\";\"222-222-222 22\";\"01.01.1970\";\"01.01.2004\";\"3x.12.2004\";\"\";\"1.00\";1\r\n"
      "\"ТРЕТИЙ\";\"А\";\"Б\";\"333-333-333 33\";\"01.01.1970\";\"01.01.2004\";\"31.12.2004\";\"\";\"1.00\";1\r\n");
  TTransferReport r;
  EXPECT_FALSE(Import(kDelimited, data, &r));
  EXPECT_EQ(r.errorCode, 9);
  EXPECT_EQ(r.errorLine, 2);
  ASSERT_EQ(r.notes.size(), 1);
  EXPECT_TRUE(r.notes[0].startsWith(QStringLiteral("Строка 2: "))) << r.notes[0].toStdString();
  EXPECT_EQ(db.Io().Texts("info").last(), QStringLiteral("Ошибка №9 при загрузке данных\r(строка 2)"));
  const QStringList s = Snapshot();
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(s[0].startsWith(QStringLiteral("ПЕРВЫЙ|"))) << s[0].toStdString();
}

TEST_F(TextTransfer, APeriodThatCannotBeWrittenTakesItsNewPersonBackWithIt) {
  // STG_INFO1 holds three digits: the period's write fails after the
  // person's own row was written.
  const QByteArray tpl = "#USE_SEP\r\nFAM,0,#STR\r\nNAME1,1,#STR\r\nNAME2,2,#STR\r\nStage.PER_BEGIN,3,#DATE\r\n"
                         "Stage.PER_END,4,#DATE\r\nStage.STG_INFO1,5,#LONG\r\n";
  const QByteArray data = Ansi(
      "\"ПЕРВЫЙ\",\"А\",\"Б\",\"01/01/2004\",\"31/12/2004\",12\r\n"
      "\"ВТОРОЙ\",\"А\",\"Б\",\"01/01/2004\",\"31/12/2004\",123456\r\n");
  TTransferReport r;
  // The refusal removes ВТОРОЙ as well, so only ПЕРВЫЙ remains and one note is left.
  EXPECT_FALSE(Import(tpl, data, &r));
  const QStringList s = Snapshot();
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(s[0].startsWith(QStringLiteral("ПЕРВЫЙ|"))) << s[0].toStdString();
  ASSERT_EQ(r.notes.size(), 1);
  EXPECT_TRUE(r.notes[0].startsWith(QStringLiteral("Строка 2: ВТОРОЙ А Б: "))) << r.notes[0].toStdString();
}

// "НЕТ" has no digits, which stops the run with code 106. The first person stays, and the third
// line is not read.
TEST_F(TextTransfer, AnInsuranceNumberWithoutDigitsStopsTheRunAtItsLine) {
  const QByteArray tpl = "#USE_SEP\r\nPFNUM,0,#STR\r\nFAM,1,#STR\r\n";
  const QByteArray data = Ansi("\"123-456-789 01\",\"А\"\r\n\"НЕТ\",\"Б\"\r\n\"123-456-789 02\",\"В\"\r\n");
  TTransferReport r;
  EXPECT_FALSE(Import(tpl, data, &r));
  EXPECT_EQ(r.errorCode, 106);
  EXPECT_EQ(Snapshot().size(), 1);
}

// The first line is stored before the unterminated second line is refused with code 16.
TEST_F(TextTransfer, ALastLineWithoutItsLineEndIsRefusedAfterTheLinesBeforeIt) {
  const QByteArray tpl = "#USE_SEP\r\nPFNUM,0,#STR\r\nFAM,1,#STR\r\n";
  TTransferReport r;
  EXPECT_FALSE(Import(tpl, Ansi("\"123-456-789 01\",\"А\"\r\n\"123-456-789 02\",\"Б\""), &r));
  EXPECT_EQ(r.errorCode, 16);
  EXPECT_EQ(r.personsAdded, 1);
  EXPECT_EQ(Snapshot().size(), 1);
}

// FAM alone is not enough. The run is refused before any line is stored, with a message listing
// the accepted key fields.
TEST_F(TextTransfer, WithoutKeyFieldsNothingIsImported) {
  TTransferReport r;
  EXPECT_FALSE(Import("#USE_SEP\r\nFAM,0,#STR\r\nPHONE,1,#STR\r\n", Ansi("\"А\",\"1\"\r\n"), &r));
  EXPECT_EQ(db.Io().Texts("info").last(), QStringLiteral("Ключевые поля (FAM,NAME1,NAME2 или PFNUM) отсутствуют !"));
  EXPECT_TRUE(Snapshot().isEmpty());
}

// The line is only 11 characters long, so BIRTHDAY (11 to 21) and PHONE read empty. The person is
// found by PFNUM, and the stored 01.05.1960 is kept.
TEST_F(TextTransfer, AnEmptyDateLeavesAStoredBirthDateAlone) {
  AddPerson({"ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "11223344595", QDate(1960, 5, 1), {}, "", 0});
  const QByteArray tpl = "PFNUM,0,11,#STR\r\nBIRTHDAY,11,10,#DATE\r\nPHONE,30,5,#STR\r\n";
  ASSERT_TRUE(Import(tpl, Ansi("11223344595\r\n")));
  EXPECT_TRUE(Snapshot()[0].contains("|01.05.1960|")) << Snapshot()[0].toStdString();
}

// The error message carries the full path of the file that could not be opened.
TEST_F(TextTransfer, AMissingDataFileIsNamedInTheMessage) {
  Write(Path("t.tpl"), kDelimited);
  TTextTransfer t(db.Box());
  ASSERT_TRUE(t.ReadTemplate(Path("t.tpl")));
  EXPECT_FALSE(t.Load(Path("none.txt"), true, true));
  EXPECT_EQ(db.Io().Texts("error").last(), QStringLiteral("Ошибка открытия файла: ") + Path("none.txt"));
}

// The dues link through UNIQLEV1 1, the key the test relies on the only person having. Each
// exported line carries the sum of its period's own year, and reloading leaves the snapshot
// unchanged.
TEST_F(TextTransfer, EachExportedPeriodCarriesTheContributionsOfItsOwnYear) {
  AddPerson({"ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "11223344595", QDate(1960, 5, 1),
             {{QDate(2009, 1, 1), QDate(2009, 12, 31)}, {QDate(2010, 1, 1), QDate(2010, 6, 30)}}, "", 0});
  auto addDue = [&](int year, const char* sum) {
    TDbTable& due = db.T("Dbf_PersDue");
    due.Append();
    due.SetNumber("UNIQLEV1", 1);
    due.SetNumber("InfoYear", year);
    due.SetString("INSURPART", sum);
    due.Post();
  };
  addDue(2009, "100.00");
  addDue(2010, "200.00");
  const QStringList before = Snapshot();
  Write(Path("t.tpl"), QByteArray(kDelimited));
  {
    TTextTransfer out(db.Box());
    ASSERT_TRUE(out.ReadTemplate(Path("t.tpl")));
    ASSERT_TRUE(out.UnLoad(Path("out.txt")));
  }
  const QStringList lines = Text::Decode(Read(Path("out.txt")), Text::TCodePage::Cp1251).split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("\"31.12.2009\";\"РКС\";100.00;"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral("\"30.06.2010\";\"РКС\";200.00;"))) << lines[1].toStdString();
  // Loaded back, every year keeps its own sums.
  TTextTransfer in(db.Box());
  ASSERT_TRUE(in.ReadTemplate(Path("t.tpl")));
  ASSERT_TRUE(in.Load(Path("out.txt"), true, true));
  EXPECT_EQ(Snapshot(), before);
}

// A line with no period carries the report year's dues (7.00), not those of the year before
// (3.00).
TEST_F(TextTransfer, APersonWithoutPeriodsExportsTheContributionsOfTheReportingYear) {
  AddPerson({"ПЕТРОВА", "АННА", "СЕРГЕЕВНА", "12345678964", QDate(1975, 12, 31), {}, "", 0});
  for (int year : {db.Box().ReportYear() - 1, db.Box().ReportYear()}) {
    TDbTable& due = db.T("Dbf_PersDue");
    due.Append();
    due.SetNumber("UNIQLEV1", 1);
    due.SetNumber("InfoYear", year);
    due.SetString("INSURPART", year == db.Box().ReportYear() ? "7.00" : "3.00");
    due.Post();
  }
  Write(Path("t.tpl"), QByteArray(kDelimited));
  TTextTransfer out(db.Box());
  ASSERT_TRUE(out.ReadTemplate(Path("t.tpl")));
  ASSERT_TRUE(out.UnLoad(Path("out.txt")));
  EXPECT_TRUE(Text::Decode(Read(Path("out.txt")), Text::TCodePage::Cp1251).endsWith(";;;;7.00;\r\n"))
      << Text::Decode(Read(Path("out.txt")), Text::TCodePage::Cp1251).toStdString();
}

// Empty number fields in the data leave the table fields empty, not zero, while the one filled sum
// is stored as 12.50.
TEST_F(TextTransfer, EmptyNumberFieldsStayEmpty) {
  const QByteArray tpl = "#USE_SEP\r\nPFNUM,0,#STR\r\nStage.PER_BEGIN,1,#DATE\r\nStage.PER_END,2,#DATE\r\n"
                         "Stage.REGKOEF,3,#REAL\r\nStage.STG_INFO1,4,#LONG\r\nPersDue.INSURPART,5,#REAL\r\n"
                         "PersDue.ACCUMPART,6,#REAL\r\nPersDue.M_WORKDIS,7,#WORD\r\n";
  ASSERT_TRUE(Import(tpl, Ansi("\"123-456-789 64\",01/01/2004,31/12/2004,,,12.50,,\r\n")));
  auto st = db.Box().OpenSecondView("Dbf_Stage");
  st->First();
  ASSERT_FALSE(st->Eof());
  EXPECT_TRUE(st->IsEmpty("REGKOEF")) << st->GetString("REGKOEF").toStdString();
  EXPECT_TRUE(st->IsEmpty("STG_INFO1")) << st->GetString("STG_INFO1").toStdString();
  auto due = db.Box().OpenSecondView("Dbf_PersDue");
  due->First();
  ASSERT_FALSE(due->Eof());
  EXPECT_EQ(due->GetString("INSURPART"), "12.50");
  EXPECT_TRUE(due->IsEmpty("ACCUMPART")) << due->GetString("ACCUMPART").toStdString();
  EXPECT_TRUE(due->IsEmpty("M_WORKDIS")) << due->GetString("M_WORKDIS").toStdString();
}

// Key and link fields in a template are skipped and named in one warning, upper-cased in template
// order. Each person gets a key of its own, and FULLINFSET is never set to FFFF. Periods and dues
// take the year from the period dates (2004), not the 1999 in the file.
TEST_F(TextTransfer, KeyAndLinkFieldsOfATemplateAreNotLoaded) {
  AddPerson({"ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "11223344595", QDate(1960, 5, 1), {}, "", 0});
  const QByteArray tpl = "#USE_SEP\r\nPFNUM,0,#STR\r\nUNIQNUM,1,#LONG\r\nFULLINFSET,2,#STR\r\n"
                         "Stage.PER_BEGIN,3,#DATE\r\nStage.PER_END,4,#DATE\r\nStage.UNIQNUM,5,#LONG\r\n"
                         "Stage.UNIQLEV1,6,#LONG\r\nStage.INFOYEAR,7,#LONG\r\nPersDue.UNIQLEV1,8,#LONG\r\n"
                         "PersDue.INFOYEAR,9,#LONG\r\nPersDue.INSURPART,10,#REAL\r\n";
  const QByteArray data = Ansi("\"111-111-111 11\",1,\"FFFF\",01/01/2004,31/12/2004,1,1,1999,1,1999,5.00\r\n"
                               "\"222-222-222 22\",1,\"FFFF\",01/01/2004,31/12/2004,1,1,1999,1,1999,6.00\r\n");
  TTransferReport r;
  ASSERT_TRUE(Import(tpl, data, &r)) << r.notes.join("\n").toStdString();
  EXPECT_EQ(r.personsAdded, 2);
  EXPECT_EQ(db.Io().Texts("warning").last(),
            QStringLiteral("Ключевые поля не загружаются: UNIQNUM, FULLINFSET, STAGE.UNIQNUM, STAGE.UNIQLEV1, "
                           "STAGE.INFOYEAR, PERSDUE.UNIQLEV1, PERSDUE.INFOYEAR"));
  // Every person keeps a key of its own and gets its own period and sums.
  EXPECT_EQ(Snapshot(), (QStringList{"|||11111111111||2004:01.01.2004-31.12.2004 |2004:5.00/",
                                     "|||22222222222||2004:01.01.2004-31.12.2004 |2004:6.00/",
                                     "ИВАНОВ|ИВАН|ИВАНОВИЧ|11223344595|01.05.1960||"}));
  auto pers = db.Box().OpenSecondView("Dbf_PersInfo");
  QSet<qint64> keys;
  for (pers->First(); !pers->Eof(); pers->Next()) {
    keys << pers->GetInt("UNIQNUM");
    EXPECT_NE(pers->GetString("FULLINFSET"), "FFFF");
  }
  EXPECT_EQ(keys.size(), 3);
}

// A stored insurance number with different names refuses the line and leaves the database as it
// was. The same names in lower case match the stored person, which is then updated.
TEST_F(TextTransfer, ASecondPersonWithAnExistingInsuranceNumberIsRefused) {
  AddPerson({"ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "11223344595", QDate(1960, 5, 1), {}, "", 0});
  const QStringList before = Snapshot();
  const QByteArray tpl = "#USE_SEP\r\nFAM,0,#STR\r\nNAME1,1,#STR\r\nNAME2,2,#STR\r\nPFNUM,3,#STR\r\n";
  TTransferReport r;
  EXPECT_FALSE(Import(tpl, Ansi("\"ПЕТРОВ\",\"ИВАН\",\"ИВАНОВИЧ\",\"112-233-445 95\"\r\n"), &r));
  EXPECT_EQ(Snapshot(), before);
  ASSERT_EQ(r.notes.size(), 1);
  EXPECT_EQ(r.notes[0], QStringLiteral("Строка 1: ПЕТРОВ ИВАН ИВАНОВИЧ, 11223344595: Такая запись уже есть "
                                       "(страховой номер) — загрузка остановлена"));
  EXPECT_EQ(db.Io().Texts("error").last(), QStringLiteral("Строка 1: Такая запись уже есть (страховой номер)"));
  // The same names with that number are that person.
  EXPECT_TRUE(Import(tpl, Ansi("\"иванов\",\"иван\",\"иванович\",\"112-233-445 95\"\r\n"), &r));
  EXPECT_EQ(r.personsUpdated, 1);
}

TEST_F(TextTransfer, APeriodThatStartsAfterItsEndStopsTheRunBeforeItsLineIsWritten) {
  const QByteArray data = Ansi(
      "\"ПЕРВЫЙ\";\"А\";\"Б\";\"111-111-111 11\";\"01.01.1970\";\"01.01.2004\";\"31.12.2004\";\"\";\"1.00\";1\r\n"
      "\"ВТОРОЙ\";\"А\";\"Б\";\"222-222-222 22\";\"01.01.1970\";\"01.12.2004\";\"30.11.2004\";\"\";\"1.00\";1\r\n"
      "\"ТРЕТИЙ\";\"А\";\"Б\";\"333-333-333 33\";\"01.01.1970\";\"01.01.2004\";\"31.12.2004\";\"\";\"1.00\";1\r\n");
  TTransferReport r;
  EXPECT_FALSE(Import(kDelimited, data, &r));
  const QStringList s = Snapshot();
  ASSERT_EQ(s.size(), 1);
  EXPECT_TRUE(s[0].startsWith(QStringLiteral("ПЕРВЫЙ|"))) << s[0].toStdString();
  EXPECT_EQ(db.Io().Texts("error").last(),
            QStringLiteral("Строка 2: начало периода 01.12.2004 позже его конца 30.11.2004"));
}

}  // namespace
