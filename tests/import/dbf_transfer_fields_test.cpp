// What the DBF import and export do with values and files that do not
// fit: names too long, names stored in mixed case, a damaged foreign
// file, narrow export fields, records without a key.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "import/binding_set.h"
#include "import/dbf_transfer.h"
#include "import/foreign_table_bytes.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text.h"
#include "storage/data_box.h"
#include "storage/db_table.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"

namespace {

// Fixture for every test in this file: a temporary database and a temporary directory that live
// for one test, so each test starts with no persons and no files of its own.
class DbfFields : public ::testing::Test {
protected:
  TTempDatabase db;
  QTemporaryDir dir;
  // Every file the tests write or open is named through Path, so all of them land in the temporary
  // directory.
  QString Path(const QString& n) const { return dir.path() + "/" + n; }

  void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    // An ASSERT inside a void helper only returns from the helper; the calling test goes on, and a
    // failed open shows up later as a failed import.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  void AddPerson(const QString& fam, const QString& n1, const QString& n2, const QString& pf, const QDate& birth,
                 qint64 clock = 0) {
    // Appends one person to Dbf_PersInfo and posts it right away, so the import that follows sees
    // it as already stored.
    TDbTable& p = db.T("Dbf_PersInfo");
    p.Append();
    p.SetString("FAM", fam);
    p.SetString("NAME1", n1);
    p.SetString("NAME2", n2);
    p.SetString("PFNUM", pf);
    p.SetDate("BIRTHDAY", birth);
    // Zero means no clock number: CLOCKNUM is then not written at all.
    if (clock) p.SetNumber("CLOCKNUM", double(clock));
    p.Post();
  }

  // Imports file by one-to-one bindings (source, destination).
  TDbfRunReport Import(const QString& file, const QList<std::pair<const char*, const char*>>& pairs,
                       bool* ok = nullptr) {
    // Opens the foreign table, offers its fields as import sources under the caption "F", binds
    // each pair one to one and imports into year 2004 with the code-page flag off; the result flag
    // is copied out only when a pointer is given.
    Dbf::TDbfTable foreign;
    foreign.Open(Path(file), Dbf::TOpenMode::Shared, true);
    TBindingSet set;
    set.Setup(TBindingSet::TDirection::Import, "F", foreign.Fields());
    QString msg;
    // EXPECT rather than ASSERT, so a pair that fails to bind is named in the failure while the
    // import still runs with the pairs that did bind.
    for (auto [s, d] : pairs) EXPECT_TRUE(set.AddOneToOne(set.SourceIndex(s), set.DestIndex(d), msg)) << s << d;
    TDbfTransfer t(db.Box(), foreign, Path(file));
    const bool r = t.RunImport(set.Bindings(), 2004, false);
    if (ok) *ok = r;
    return t.Report();
  }

  // Joins FAM, NAME1, NAME2, PFNUM and PHONE of every person with "|", and sorts the list so a
  // comparison does not depend on the view's order.
  QStringList Persons() {
    QStringList out;
    auto v = db.Box().OpenSecondView("Dbf_PersInfo");
    for (v->First(); !v->Eof(); v->Next())
      out << QStringList{v->GetString("FAM"), v->GetString("NAME1"), v->GetString("NAME2"), v->GetString("PFNUM"),
                         v->GetString("PHONE")}
                 .join("|");
    out.sort();
    return out;
  }
};

// ---------------------------------------------------------------- names too long

struct TLongName {
  const char* field;    // PersInf.dbf field
  const char* caption;  // as the report names it
};

// Runs the long-name test once for each of the three name fields.
class DbfLongNames : public DbfFields, public ::testing::WithParamInterface<TLongName> {};

TEST_P(DbfLongNames, ANameTooLongForItsFieldIsRefusedAndReportedNotCut) {
  const TLongName& c = GetParam();
  // The stored person is found by PFNUM: the row's PF "123-456-789 64" is the same number with
  // separators.
  AddPerson("ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "12345678964", QDate(1960, 1, 1));
  const QString tooLong = QString(41, QChar(0x0416));  // 41 × "Ж": one more than the field holds
  QStringList row{"123-456-789 64", "ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "555"};
  const int at = QString(c.field) == "FAM" ? 1 : QString(c.field) == "NAME1" ? 2 : 3;
  row[at] = tooLong;
  WriteFile("F.dbf", ForeignTable(0x03, 0x65, {{"PF", 'C', 14}, {"F", 'C', 60}, {"I", 'C', 60}, {"O", 'C', 60},
                                               {"TEL", 'C', 10}},
                                  {row}, Text::TCodePage::Cp866));
  // The queued "no" answers the one question the import asks, the date question, as the
  // empty-insurance-number test below counts.
  db.Io().answers.push_back(false);
  bool ok = false;
  const TDbfRunReport r = Import("F.dbf", {{"PF", "PFNUM"}, {"F", "FAM"}, {"I", "NAME1"}, {"O", "NAME2"},
                                           {"TEL", "PHONE"}}, &ok);
  // One refused value does not fail the run; it is reported and the record is still updated.
  EXPECT_TRUE(ok) << c.field;
  EXPECT_EQ(r.personsUpdated, 1) << c.field;
  // The field keeps what it had; the other values of the record are written.
  EXPECT_EQ(Persons(), QStringList{"ИВАНОВ|ИВАН|ИВАНОВИЧ|12345678964|555"}) << c.field;
  const QString report = r.lines.join("\n");
  // The report names the person by surname followed by initials.
  EXPECT_TRUE(report.contains(QStringLiteral("Человек: ИВАНОВ.И.И"))) << report.toStdString();
  // The report shows the caption and the whole 41-letter value, so the value was refused rather
  // than cut.
  EXPECT_TRUE(report.contains(QString::fromUtf8(c.caption) + " = " + tooLong)) << report.toStdString();
}

// Each instance is named after its field, e.g. FAM.
INSTANTIATE_TEST_SUITE_P(Names, DbfLongNames,
                         ::testing::Values(TLongName{"FAM", "Фамилия"}, TLongName{"NAME1", "Имя"},
                                           TLongName{"NAME2", "Отчество"}),
                         [](const auto& info) { return std::string(info.param.field); });

// ---------------------------------------------------------------- mixed case

struct TStoredNames {
  const char* what;
  const char* fam;
  const char* name1;
  const char* name2;
};

// One run for each way the three names can be stored.
class DbfMixedCase : public DbfFields, public ::testing::WithParamInterface<TStoredNames> {};

TEST_P(DbfMixedCase, StoredNamesInAnyCaseAreFoundByNamesAndBirthDate) {
  const TStoredNames& c = GetParam();
  // Same first name, patronymic and birth date, but a different surname: it must keep an empty
  // phone.
  AddPerson("ДРУГАЯ", "ЯНА", "ЮРЬЕВНА", "", QDate(1980, 3, 4));
  // Its upper-case key sorts between "ЗИМИНА" and "Зимина".
  AddPerson("ЗИМИНОВА", "ЯНА", "ЮРЬЕВНА", "", QDate(1980, 3, 4));
  // The person the foreign row must find, stored in the spelling of the case.
  AddPerson(QString::fromUtf8(c.fam), QString::fromUtf8(c.name1), QString::fromUtf8(c.name2), "",
            QDate(1980, 3, 4));
  AddPerson(QString::fromUtf8(c.fam), QString::fromUtf8(c.name1), QString::fromUtf8(c.name2), "",
            QDate(1981, 3, 4));  // another birth date: another person
  {
    // Stored as given, as older bases and other tools keep them.
    auto v = db.Box().OpenSecondView("Dbf_PersInfo");
    // With the empty tag, Last lands on a record holding the case's surname as given, which shows
    // that storing did not change the case.
    v->SetTag("");
    v->Last();
    ASSERT_EQ(v->GetString("FAM"), QString::fromUtf8(c.fam)) << c.what;
  }
  // The foreign row is in upper case, born 19800304, with phone 777.
  WriteFile("F.dbf", ForeignTable(0x03, 0x65, {{"F", 'C', 40}, {"I", 'C', 40}, {"O", 'C', 40}, {"D", 'D', 8},
                                               {"TEL", 'C', 10}},
                                  {{"ЗИМИНА", "ЯНА", "ЮРЬЕВНА", "19800304", "777"}}, Text::TCodePage::Cp866));
  db.Io().answers.push_back(false);
  const TDbfRunReport r =
      Import("F.dbf", {{"F", "FAM"}, {"I", "NAME1"}, {"O", "NAME2"}, {"D", "BIRTHDAY"}, {"TEL", "PHONE"}});
  // Nothing added and exactly one updated: the match ignores case but still needs the birth date.
  EXPECT_EQ(r.personsAdded, 0) << c.what;
  EXPECT_EQ(r.personsUpdated, 1) << c.what;
  auto v = db.Box().OpenSecondView("Dbf_PersInfo");
  int persons = 0;
  for (v->First(); !v->Eof(); v->Next()) {
    ++persons;
    // Only the person born in 1980 whose surname is ЗИМИНА in upper case may carry the phone;
    // ЗИМИНОВА, ДРУГАЯ and the namesake born in 1981 stay empty.
    const bool him = v->GetDate("BIRTHDAY") == QDate(1980, 3, 4) &&
                     Text::Upper(v->GetString("FAM")) == QStringLiteral("ЗИМИНА");
    EXPECT_EQ(v->GetString("PHONE"), him ? "777" : "") << c.what << " " << v->GetString("FAM").toStdString();
  }
  // Still four persons: the run found one and added none.
  EXPECT_EQ(persons, 4) << c.what;
}

const TStoredNames kStoredNames[] = {
    {"mixed case", "Зимина", "Яна", "Юрьевна"},
    {"lower case", "зимина", "яна", "юрьевна"},
    {"upper case", "ЗИМИНА", "ЯНА", "ЮРЬЕВНА"},
    {"mixed surname only", "Зимина", "ЯНА", "ЮРЬЕВНА"},
};

// Instances are named by index because the descriptions contain spaces.
INSTANTIATE_TEST_SUITE_P(Names, DbfMixedCase, ::testing::ValuesIn(kStoredNames),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------- damaged file

struct TDamage {
  const char* what;
  // Edits the well-formed file bytes in place before they are written.
  std::function<void(QByteArray&)> spoil;
};

class DbfDamaged : public DbfFields, public ::testing::WithParamInterface<TDamage> {};

TEST_P(DbfDamaged, ADamagedForeignFileIsAnErrorNamingItAndImportsNothing) {
  const TDamage& c = GetParam();
  QList<QStringList> rows;
  // Ten valid rows; the argument padded to 11 digits gives the PF values 00000000001 to
  // 00000000010.
  for (int i = 1; i <= 10; ++i) rows << QStringList{QStringLiteral("%1").arg(i, 11, 10, QChar('0')), "ФАМ"};
  QByteArray bytes = ForeignTable(0x03, 0x65, {{"PF", 'C', 14}, {"F", 'C', 20}}, rows, Text::TCodePage::Cp866);
  // Every case damages the same valid bytes, so only the damage differs from case to case.
  c.spoil(bytes);
  WriteFile("Broken.dbf", bytes);
  db.Io().answers.push_back(false);
  // Starts as true, so a false after the run can only have come from RunImport.
  bool ok = true;
  const TDbfRunReport r = Import("Broken.dbf", {{"PF", "PFNUM"}, {"F", "FAM"}}, &ok);
  EXPECT_FALSE(ok) << c.what;
  EXPECT_EQ(r.personsAdded, 0) << c.what;
  // Not even the rows before the damage are imported.
  EXPECT_TRUE(Persons().isEmpty()) << c.what;
  // Asserted first because last() must not be called on an empty list.
  ASSERT_FALSE(db.Io().Texts("error").isEmpty()) << c.what;
  EXPECT_TRUE(db.Io().Texts("error").last().contains("Broken.dbf")) << db.Io().Texts("error").last().toStdString();
  // The completion message is shown only after a good run;
  // ExportWritesEveryPersonIntoTheForeignTable expects it there.
  EXPECT_FALSE(db.Io().Texts("info").contains(QStringLiteral("Операция завершена"))) << c.what;
}

// Each record here is 35 bytes (a 1-byte deletion flag, 14 and 20). Chopping 21 bytes therefore
// ends the file inside the last record. Truncating to 32 + 2 × 32 + 1 + 10 keeps the header, the
// two field descriptors, the terminator byte and 10 bytes of the first record. Setting byte 4 to
// 11 counts one record more than the ten written.
const TDamage kDamages[] = {
    {"cut inside the last record", [](QByteArray& b) { b.chop(1 + 20); }},
    {"cut inside the first record", [](QByteArray& b) { b.truncate(32 + 2 * 32 + 1 + 10); }},
    {"absurd record length",
     [](QByteArray& b) {
       // Bytes 10 and 11 of a DBF header hold the record length; both are overwritten.
       b[10] = char(0x60);
       b[11] = char(0xEA);
     }},
    {"more records counted than there are", [](QByteArray& b) { b[4] = char(11); }},
};

INSTANTIATE_TEST_SUITE_P(Files, DbfDamaged, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// ---------------------------------------------------------------- records without key

TEST_F(DbfFields, PersonsAddedForWantOfAKeyAreCountedAndClockNumbersCanMatch) {
  // The stored person has clock number 101 and no insurance number.
  AddPerson("ПЕРВЫЙ", "А", "Б", "", QDate(1970, 1, 1), 101);
  // No row carries an insurance number, or full names with a birth date; only TAB can find a
  // stored person.
  const QList<QStringList> rows = {{"101", "ПЕРВЫЙ", "1"}, {"202", "ВТОРОЙ", "2"}};
  WriteFile("F.dbf", ForeignTable(0x03, 0x65, {{"TAB", 'N', 6}, {"F", 'C', 20}, {"TEL", 'C', 5}}, rows,
                                  Text::TCodePage::Cp866));
  const QList<std::pair<const char*, const char*>> pairs = {{"TAB", "CLOCKNUM"}, {"F", "FAM"}, {"TEL", "PHONE"}};
  {
    // Matching by clock number refused: every record is a new person, and
    // the report says how many were added without a key.
    db.Io().answers = {false, false};
    // The first answer goes to the clock-number question and the second to the date question.
    const TDbfRunReport r = Import("F.dbf", pairs);
    EXPECT_EQ(r.personsAdded, 2);
    EXPECT_EQ(r.personsWithoutKey, 2);
    // The clock-number question is asked first; the "\r" is part of the text.
    EXPECT_EQ(db.Io().Texts("ask").first(),
              QStringLiteral("Ключевые поля (страховой номер или фамилия, имя, отчество и дата рождения) "
                             "не сопоставлены.\rИскать лиц по табельному номеру?"));
    EXPECT_TRUE(r.lines.join("\n").contains(
        QStringLiteral("Добавлено лиц, для которых нет ключа (страхового номера или фамилии, имени, отчества и "
                       "даты рождения): 2")))
        << r.lines.join("\n").toStdString();
  }
  {
    // Accepted: clock number 101 is found (the first of the two now),
    // 202 as well (added by the run before).
    db.Io().answers = {true, false};
    // This time "yes" to the clock-number question, "no" to the date question.
    const TDbfRunReport r = Import("F.dbf", pairs);
    EXPECT_EQ(r.personsAdded, 0);
    EXPECT_EQ(r.personsUpdated, 2);
    EXPECT_EQ(r.personsByClockNum, 2);
    EXPECT_EQ(r.personsWithoutKey, 0);
    EXPECT_TRUE(r.lines.join("\n").contains(QStringLiteral("Найдено лиц по табельному номеру: 2")));
  }
  // Three persons: the stored one plus the two added by the first run; the second run added none.
  EXPECT_EQ(Persons().size(), 3);
}

TEST_F(DbfFields, RecordsWithAnEmptyInsuranceNumberAreCountedAsWithoutKey) {
  // The second and third rows have no insurance number, because blanks count as empty.
  const QList<QStringList> rows = {{"123-456-789 64", "А"}, {"", "Б"}, {"  ", "В"}};
  WriteFile("F.dbf", ForeignTable(0x03, 0x65, {{"PF", 'C', 14}, {"F", 'C', 20}}, rows, Text::TCodePage::Cp866));
  db.Io().answers = {false};
  const TDbfRunReport r = Import("F.dbf", {{"PF", "PFNUM"}, {"F", "FAM"}});
  // All three rows are new in an empty database; two of them are counted as without a key.
  EXPECT_EQ(r.personsAdded, 3);
  EXPECT_EQ(r.personsWithoutKey, 2);
  // No clock number bound: nothing is asked but the date question.
  EXPECT_EQ(db.Io().Texts("ask").size(), 1);
}

// ---------------------------------------------------------------- export to narrow fields

// The rows as python's dbfread reads them, one line per row with the
// fields joined by "|"; empty when dbfread is not there.
QString ReadWithDbfread(const QString& path, bool* ran) {
  *ran = QFile::exists("/usr/bin/python3") && QProcess::execute("/usr/bin/python3", {"-c", "import dbfread"}) == 0;
  // ran is false when there is no python3 or no dbfread module; the caller then skips the check.
  if (!*ran) return {};
  QProcess p;
  // The script reads raw bytes, decodes them as cp1251 and strips the padding, so a field left
  // unwritten reads as an empty string.
  p.start("/usr/bin/python3",
          {"-c",
           "import sys, dbfread\n"
           "t = dbfread.DBF(sys.argv[1], encoding='cp1251', raw=True)\n"
           "for r in t: print('|'.join(v.decode('cp1251').strip() for v in r.values()))\n",
           path});
  // Waits at most 60 seconds.
  p.waitForFinished(60000);
  // A nonzero exit appends "FAILED: " and the error output, so the line-count assertion shows the
  // cause.
  return QString::fromUtf8(p.readAllStandardOutput()) +
         (p.exitCode() == 0 ? QString() : "FAILED: " + QString::fromUtf8(p.readAllStandardError()));
}

// One export case: a value stored in a person, the foreign field it is written into, and what a
// reader and the report should then see.
struct TNarrow {
  const char* what;
  TRawField dest;
  const char* source;    // PersInf.dbf field
  const char* value;     // stored in the person (text; a date as dd.mm.yyyy)
  const char* written;   // as a foreign reader sees it
  const char* reported;  // part of the report line; empty: nothing reported
};

class DbfNarrowExport : public DbfFields, public ::testing::WithParamInterface<TNarrow> {};

TEST_P(DbfNarrowExport, EachValueThatDoesNotFitIsReportedByRowAndFieldAndTheExportGoesOn) {
  const TNarrow& c = GetParam();
  db.AddPersons(3);
  // The second person carries the value under test; the others fit.
  {
    TDbTable& p = db.T("Dbf_PersInfo");
    // Walks every record and edits only the one whose FAM is ФАМИЛИЯ2.
    for (p.Dbf::TDbfTable::First(); !p.Eof(); p.Dbf::TDbfTable::Next()) {
      if (p.GetString("FAM") != "ФАМИЛИЯ2") continue;
      p.Edit();
      // A date field gets a QDate parsed from dd.MM.yyyy; any other field, number fields included,
      // gets the value as text.
      if (p.Field(p.FieldIndex(c.source)).type == Dbf::TFieldType::Date)
        p.SetDate(c.source, QDate::fromString(c.value, "dd.MM.yyyy"));
      else
        p.SetString(c.source, QString::fromUtf8(c.value));
      p.Post();
    }
  }
  // An empty foreign table with FAMILY (C 12) and the field of the case, encoded in the Windows
  // code page.
  WriteFile("Out.dbf", ForeignTable(0x03, 0xC9, {{"FAMILY", 'C', 12}, c.dest}, {}, Text::TCodePage::Cp1251));
  Dbf::TDbfTable foreign;
  foreign.Open(Path("Out.dbf"));
  TBindingSet set;
  set.Setup(TBindingSet::TDirection::Export, "Out", foreign.Fields());
  QString msg;
  ASSERT_TRUE(set.AddOneToOne(set.SourceIndex("FAM"), set.DestIndex("FAMILY"), msg));
  // The FAMILY binding gives each exported row a surname, so the second line can be checked by
  // name.
  ASSERT_TRUE(set.AddOneToOne(set.SourceIndex(c.source), set.DestIndex(c.dest.name), msg)) << c.what;
  TDbfTransfer t(db.Box(), foreign, Path("Out.dbf"));
  EXPECT_TRUE(t.RunExport(set.Bindings(), true)) << c.what;
  // All three rows are exported even when one value is refused.
  EXPECT_EQ(t.Report().rowsExported, 3) << c.what;
  // Closed so that the file is complete before dbfread reads it.
  foreign.Close();

  const QString report = t.Report().lines.join("\n");
  // An empty reported text means the report has no lines at all.
  if (QString(c.reported).isEmpty()) {
    EXPECT_TRUE(report.isEmpty()) << c.what << ": " << report.toStdString();
  } else {
    // The person is the second exported row (the list is in FIO order).
    EXPECT_EQ(t.Report().lines.size(), 1) << c.what << ": " << report.toStdString();
    EXPECT_EQ(report, QStringLiteral("Запись №2, поле %1: %2").arg(c.dest.name, QString::fromUtf8(c.reported)))
        << c.what;
    // message carries the report's title when there are errors.
    EXPECT_EQ(t.Report().message, QStringLiteral("Отчет ошибок экспорта"));
  }
  bool ran = false;
  const QString read = ReadWithDbfread(Path("Out.dbf"), &ran);
  // The skip comes after the report checks, so those checks still run without python.
  if (!ran) GTEST_SKIP() << "python3-dbfread is not installed";
  const QStringList lines = read.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << c.what << ": " << read.toStdString();
  // A value that was not written reads as empty, so the line ends in "|".
  EXPECT_EQ(lines[1], QStringLiteral("ФАМИЛИЯ2|") + QString::fromUtf8(c.written)) << c.what;
}

// "ТВЕРЬ" (5 letters) into C 4 is cut to "ТВЕР". A date fits C 10 as 04.05.1960 and D 8 as
// 19600504. 12345 needs N 5. 1.15 rounds to 1.2 in N 3,1, stays in N 5,2, and N 2,1 cannot hold
// even "1.2", so nothing is written.
const TNarrow kNarrow[] = {
    {"a text that fits", {"X", 'C', 12}, "CITY", "ТВЕРЬ", "ТВЕРЬ", ""},
    {"a text cut", {"X", 'C', 4}, "CITY", "ТВЕРЬ", "ТВЕР", "«ТВЕРЬ» обрезано до «ТВЕР»"},
    {"a date into a narrow text", {"X", 'C', 4}, "DATEGIVE", "04.05.1960", "", "04.05.1960 не помещается (C 4), не записано"},
    {"a date into a text that holds it", {"X", 'C', 10}, "DATEGIVE", "04.05.1960", "04.05.1960", ""},
    {"a date into a date", {"X", 'D', 8}, "DATEGIVE", "04.05.1960", "19600504", ""},
    {"a number too wide", {"X", 'N', 3}, "CLOCKNUM", "12345", "", "12345 не помещается (N 3), не записано"},
    {"a number that fits", {"X", 'N', 5}, "CLOCKNUM", "12345", "12345", ""},
    {"decimals rounded", {"X", 'N', 3, 1}, "DISTRKOEF", "1.15", "1.2", "1.15 округлено до 1.2"},
    {"decimals kept", {"X", 'N', 5, 2}, "DISTRKOEF", "1.15", "1.15", ""},
    {"decimals too wide", {"X", 'N', 2, 1}, "DISTRKOEF", "1.15", "", "1.15 не помещается (N 2,1), не записано"},
    {"a text into a number", {"X", 'N', 5}, "CITY", "ТВЕРЬ", "", "«ТВЕРЬ» не число, не записано"},
};

// Instances are named by index.
INSTANTIATE_TEST_SUITE_P(Widths, DbfNarrowExport, ::testing::ValuesIn(kNarrow),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
