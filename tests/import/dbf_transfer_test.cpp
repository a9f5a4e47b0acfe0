// Persons from and into foreign DBF tables by saved field bindings.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "import/binding_set.h"
#include "import/dbf_transfer.h"
#include "platform/dbf/dbf_table.h"
#include "platform/text.h"
#include "storage/data_box.h"
#include "storage/db_table.h"
#include "support/qt_printers.h"
#include "support/temp_database.h"
#include "import/foreign_table_bytes.h"

namespace {

// Fields of the foreign table; SNILS at 14 characters holds "123-456-789 64" with its separators.
const QList<TRawField> kFields = {{"SNILS", 'C', 14},  {"FAMILY", 'C', 30}, {"IM", 'C', 20},
                                  {"OT", 'C', 20},     {"BORN", 'D', 8},    {"ADDR", 'C', 80},
                                  {"BEG", 'D', 8},     {"FIN", 'D', 8},     {"SUMINS", 'N', 12, 2}};

// The second row has empty BEG and FIN, so it gives no period, and its address has only four
// comma-separated parts.
const QList<QStringList> kRows = {
    {"123-456-789 64", "Иванов", "Иван", "Иванович", "19600501", "РФ, МОСКВА, ЛЕНИНА УЛ, 12А, кв. 034", "20040101",
     "20040331", "1234.56"},
    {"111-222-333 44", "Петрова", "Анна", "Сергеевна", "19751231", "АТЛАНТИДА, ГОРОД, ПРОСПЕКТ МИРА, без номера", "",
     "", "0.00"},
};

// SHA-256 of the whole file, compared before and after an import to show that the foreign table
// was not written.
QByteArray Hash(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Fixture: a temporary database and directory; SetUp gives every test one country row.
class DbfTransfer : public ::testing::Test {
protected:
  TTempDatabase db;
  QTemporaryDir dir;
  QString Path(const QString& n) const { return dir.path() + "/" + n; }

  void SetUp() override {
    // Country 643, named РОССИЯ: the dialect test expects "РФ" to resolve to it and "АТЛАНТИДА" to
    // be reported as unknown.
    TDbTable& c = db.T("Dbf_CLCntr");
    c.Append();
    c.SetNumber("CODE", 643);
    c.SetString("COUNTRY", "РОССИЯ");
    c.Post();
  }

  void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // Draws the usual bindings: key, names, birth date, the address split
  // into five fields, a period and a contribution.
  void Draw(TBindingSet& set) {
    // ASSERT inside the lambda only returns from the lambda, so Draw goes on binding after a
    // failure.
    QString msg;
    auto one = [&](const char* src, const char* dst) {
      ASSERT_TRUE(set.AddOneToOne(set.SourceIndex(src), set.DestIndex(dst), msg)) << src << " " << dst;
    };
    one("SNILS", "PFNUM");
    one("FAMILY", "FAM");
    one("IM", "NAME1");
    one("OT", "NAME2");
    one("BORN", "BIRTHDAY");
    one("BEG", "PER_BEGIN");
    one("FIN", "PER_END");
    one("SUMINS", "INSURPART");
    QList<int> order;
    // The parts of ADDR go in this order: "РФ, МОСКВА, ЛЕНИНА УЛ, 12А, кв. 034" feeds COUNTRY,
    // CITY, STREET, HOUSE and FLAT.
    for (const char* f : {"COUNTRY", "CITY", "STREET", "HOUSE", "FLAT"}) order << set.SplitIndex(f);
    ASSERT_TRUE(set.AddOneToMany(set.SourceIndex("ADDR"), order, QLatin1Char(','), msg));
  }

  TDbfRunReport Import(const QString& file, const QString& bindingsFile, bool windows, int* misses = nullptr) {
    // Opens the foreign table, loads the saved bindings against its fields and imports into 2004;
    // misses is how many saved fields were not found.
    Dbf::TDbfTable foreign;
    foreign.Open(Path(file), Dbf::TOpenMode::Shared, true);
    TBindingSet set;
    set.Setup(TBindingSet::TDirection::Import, "FOREIGN", foreign.Fields());
    int m = 0;
    QString msg;
    EXPECT_TRUE(set.Load(bindingsFile, m, msg)) << msg.toStdString();
    if (misses) *misses = m;
    TDbfTransfer t(db.Box(), foreign, Path(file));
    // A fixed "today", so the fill-in date DATEANKT can be compared exactly.
    t.today = [] { return QDate(2026, 12, 12); };
    t.RunImport(set.Bindings(), 2004, windows);
    return t.Report();
  }

  QString SaveBindings() {
    // Builds the field list from kFields without opening a table, draws the bindings and saves
    // them, so the import tests go through a save and a load.
    TBindingSet set;
    Dbf::TFieldList fields;
    for (const auto& f : kFields) fields << Dbf::TFieldDef{f.name, Dbf::TFieldType(f.type), f.width, f.decimals};
    set.Setup(TBindingSet::TDirection::Import, "FOREIGN", fields);
    Draw(set);
    QString msg;
    EXPECT_TRUE(set.Save(Path("bind.txt"), msg));
    // Save reports "Сохранено." on success.
    EXPECT_EQ(msg, QStringLiteral("Сохранено."));
    return Path("bind.txt");
  }

  // Counts the visible records of a table through a second view.
  int Count(const char* table) {
    auto t = db.Box().OpenSecondView(table);
    return int(t->VisibleCount());
  }
};

struct TDialect {
  const char* what;
  // version and language are the header bytes handed to ForeignTable; cp is the code page the rows
  // are encoded in.
  quint8 version;
  quint8 language;
  Text::TCodePage cp;
  bool windows;  // the code-page box
};

class DbfDialects : public DbfTransfer, public ::testing::WithParamInterface<TDialect> {};

TEST_P(DbfDialects, AForeignTableImportsThroughSavedBindingsWithASplitAndStaysUntouched) {
  const TDialect& c = GetParam();
  // Each dialect writes the same two rows with its own header bytes and code page.
  WriteFile("Foreign.dbf", ForeignTable(c.version, c.language, kFields, kRows, c.cp));
  const QString bindings = SaveBindings();
  // Hash and file list are taken after bind.txt is saved, so bind.txt is part of the list before
  // the import.
  const QByteArray before = Hash(Path("Foreign.dbf"));
  const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files);
  db.Io().answers.push_back(true);  // today's date as the fill-in date

  int misses = -1;
  const TDbfRunReport r = Import("Foreign.dbf", bindings, c.windows, &misses);
  // Every saved field was found in the foreign table.
  EXPECT_EQ(misses, 0) << c.what;
  EXPECT_EQ(r.records, 2) << c.what;
  EXPECT_EQ(r.personsAdded, 2) << c.what;
  // One period, because the second row has no dates.
  EXPECT_EQ(r.periodsAdded, 1) << c.what;

  // Read only: not a byte of the foreign table changed, no file was added.
  EXPECT_EQ(Hash(Path("Foreign.dbf")), before) << c.what;
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), filesBefore) << c.what;

  auto pers = db.Box().OpenSecondView("Dbf_PersInfo");
  pers->SetTag("PFNum");
  // The seek uses digits only: the separators of "123-456-789 64" were stripped on import.
  ASSERT_TRUE(pers->Seek(QStringLiteral("12345678964"))) << c.what;
  EXPECT_EQ(pers->GetString("FAM"), QStringLiteral("ИВАНОВ"));
  EXPECT_EQ(pers->GetDate("BIRTHDAY"), QDate(1960, 5, 1));
  EXPECT_EQ(pers->GetInt("COUNTRY"), 643);  // "РФ" found as "РОССИЯ"
  EXPECT_EQ(pers->GetString("CITY"), QStringLiteral("МОСКВА"));
  // "ЛЕНИНА УЛ" splits into street and STREXT, "12А" keeps the house number 12, and "кв. 034"
  // gives the flat 34.
  EXPECT_EQ(pers->GetString("STREET"), QStringLiteral("ЛЕНИНА"));
  EXPECT_EQ(pers->GetString("STREXT"), QStringLiteral("УЛ"));
  EXPECT_EQ(pers->GetString("HOUSE"), QStringLiteral("12"));
  EXPECT_EQ(pers->GetString("FLAT"), QStringLiteral("34"));
  EXPECT_EQ(pers->GetDate("DATEANKT"), QDate(2026, 12, 12));
  const qint64 key = pers->GetInt("UNIQNUM");

  auto st = db.Box().OpenSecondView("Dbf_Stage");
  st->SetTag("UniqLev1");
  // The period key is UNIQNUM padded to ten digits, followed by the year 2004.
  ASSERT_TRUE(st->Seek(QStringLiteral("%1%2").arg(key, 10, 10, QChar('0')).arg(2004)));
  EXPECT_EQ(st->GetDate("PER_BEGIN"), QDate(2004, 1, 1));
  EXPECT_EQ(st->GetDate("PER_END"), QDate(2004, 3, 31));
  auto due = db.Box().OpenSecondView("Dbf_PersDue");
  due->SetTag("UniqLev1");
  ASSERT_TRUE(due->Seek(QStringLiteral("%1%2").arg(key, 10, 10, QChar('0')).arg(2004)));
  EXPECT_EQ(due->GetString("INSURPART"), QStringLiteral("1234.56"));

  // The second person's unknown country and house number are reported.
  const QString report = r.lines.join("\n");
  EXPECT_TRUE(report.contains(QStringLiteral("Человек: ПЕТРОВА.А.С"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("Адрес регистрации: страна = АТЛАНТИДА"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("Адрес регистрации: дом = без номера"))) << report.toStdString();
  // No fifth part: the flat stays empty without a complaint.
  EXPECT_FALSE(report.contains(QStringLiteral("квартира"))) << report.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Dialects, DbfDialects,
    ::testing::Values(TDialect{"dBASE III, DOS code page", 0x03, 0x65, Text::TCodePage::Cp866, false},
                      TDialect{"FoxPro, Windows code page", 0x30, 0xC9, Text::TCodePage::Cp1251, true},
                      TDialect{"dBASE IV without memo, DOS code page", 0x04, 0x26, Text::TCodePage::Cp866, false},
                      TDialect{"Clipper, no language byte, Windows code page", 0x03, 0x00, Text::TCodePage::Cp1251,
                               true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DbfTransfer, ImportingTheSameTableTwiceUpdatesInsteadOfAdding) {
  WriteFile("Foreign.dbf", ForeignTable(0x03, 0x65, kFields, kRows, Text::TCodePage::Cp866));
  const QString bindings = SaveBindings();
  // The answer for each run is queued just before that run.
  db.Io().answers.push_back(false);
  Import("Foreign.dbf", bindings, false);
  // Counts after the first run are the baseline for the second.
  const int persons = Count("Dbf_PersInfo"), periods = Count("Dbf_Stage"), dues = Count("Dbf_PersDue");
  db.Io().answers.push_back(false);
  const TDbfRunReport r = Import("Foreign.dbf", bindings, false);
  EXPECT_EQ(r.personsUpdated, 2);
  EXPECT_EQ(r.personsAdded, 0);
  // The first row's period is updated, not added a second time.
  EXPECT_EQ(r.periodsUpdated, 1);
  EXPECT_EQ(Count("Dbf_PersInfo"), persons);
  EXPECT_EQ(Count("Dbf_Stage"), periods);
  EXPECT_EQ(Count("Dbf_PersDue"), dues);
}

TEST_F(DbfTransfer, NamesWithQuotesAndOperatorsMatchOnlyThemselves) {
  const QList<TRawField> fields = {{"F", 'C', 40}, {"I", 'C', 20}, {"O", 'C', 20}, {"D", 'D', 8}, {"TEL", 'C', 20}};
  // Three stored persons named ИВАН ИВАНОВИЧ, born 1960-01-01, who differ only in surname; one
  // surname contains a quote and a bracket.
  TDbTable& pers = db.T("Dbf_PersInfo");
  for (const char* fam : {"ИВАНОВСКИЙ", "ИВАНОВ\")", "ДРУГОЙ"}) {
    pers.Append();
    pers.SetString("FAM", QString::fromUtf8(fam));
    pers.SetString("NAME1", "ИВАН");
    pers.SetString("NAME2", "ИВАНОВИЧ");
    pers.SetDate("BIRTHDAY", QDate(1960, 1, 1));
    pers.Post();
  }
  const QList<QStringList> rows = {
      {"ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "19600101", "1"},                   // a prefix: a new person
      {"ИВАНОВ\")", "ИВАН", "ИВАНОВИЧ", "19600101", "2"},                // itself
      {"X\".OR.FAM=\"ДРУГОЙ", "ИВАН", "ИВАНОВИЧ", "19600101", "3"},    // a new person
      {"ДРУГОЙ", "ИВАН", "ИВАНОВИЧ", "19610101", "4"},                  // another birth date: new
  };
  WriteFile("Spisok2.dbf", ForeignTable(0x03, 0x65, fields, rows, Text::TCodePage::Cp866));
  Dbf::TDbfTable foreign;
  foreign.Open(Path("Spisok2.dbf"), Dbf::TOpenMode::Shared, true);
  TBindingSet set;
  set.Setup(TBindingSet::TDirection::Import, "Spisok2", foreign.Fields());
  QString msg;
  for (auto [s, d] : {std::pair{"F", "FAM"}, {"I", "NAME1"}, {"O", "NAME2"}, {"D", "BIRTHDAY"}, {"TEL", "PHONE"}})
    ASSERT_TRUE(set.AddOneToOne(set.SourceIndex(s), set.DestIndex(d), msg));
  db.Io().answers.push_back(false);
  TDbfTransfer t(db.Box(), foreign, Path("Spisok2.dbf"));
  ASSERT_TRUE(t.RunImport(set.Bindings(), 2004, false));
  // Three added (the prefix, the ".OR." name, and ДРУГОЙ with another birth date) and one updated.
  EXPECT_EQ(t.Report().personsAdded, 3);
  EXPECT_EQ(t.Report().personsUpdated, 1);
  auto view = db.Box().OpenSecondView("Dbf_PersInfo");
  QStringList phones;
  for (view->First(); !view->Eof(); view->Next())
    phones << view->GetString("FAM") + "=" + view->GetString("PHONE");
  phones.sort();
  // The stored ИВАНОВСКИЙ and ДРУГОЙ keep an empty phone: no row matched them.
  EXPECT_EQ(phones, (QStringList{"X\".OR.FAM=\"ДРУГОЙ=3", "ДРУГОЙ=", "ДРУГОЙ=4", "ИВАНОВ\")=2", "ИВАНОВ=1",
                                 "ИВАНОВСКИЙ="}));
}

// Persons found by their names (the insurance number bound after them):
// a number another person holds is refused, whether the record finds a
// person or would add one, and whether the holder was there before or came
// earlier in the same table.
TEST_F(DbfTransfer, AnInsuranceNumberIsNeverGivenToASecondPerson) {
  const QList<TRawField> fields = {{"F", 'C', 40}, {"I", 'C', 20}, {"O", 'C', 20}, {"D", 'D', 8}, {"SNILS", 'C', 14}};
  TDbTable& pers = db.T("Dbf_PersInfo");
  // ПЕРВЫЙ holds 11122233344; ВТОРОЙ has no number.
  for (auto [fam, pf] : {std::pair{"ПЕРВЫЙ", "11122233344"}, {"ВТОРОЙ", ""}}) {
    pers.Append();
    pers.SetString("FAM", QString::fromUtf8(fam));
    pers.SetString("NAME1", "ИВАН");
    pers.SetString("NAME2", "ИВАНОВИЧ");
    pers.SetDate("BIRTHDAY", QDate(1960, 1, 1));
    pers.SetString("PFNUM", pf);
    pers.Post();
  }
  // Cases run in order on one database, so the first row of the third case stays and still holds
  // 55566677788 at the end.
  struct TCase {
    const char* what;
    QList<QStringList> rows;
    int added, updated;
    const char* line;  // the report's last line, empty when none
  } cases[] = {
      {"a known person takes another's number",
       {{"ВТОРОЙ", "ИВАН", "ИВАНОВИЧ", "19600101", "111-222-333 44"}}, 0, 0,
       "Ошибка при загрузке записи №1: такая запись уже есть (страховой номер 11122233344)"},
      {"a new person with a taken number",
       {{"ТРЕТИЙ", "ИВАН", "ИВАНОВИЧ", "19600101", "111-222-333 44"}}, 0, 0,
       "Ошибка при загрузке записи №1: такая запись уже есть (страховой номер 11122233344)"},
      {"two new persons of one number in one table",
       {{"ЧЕТВЕРТЫЙ", "ИВАН", "ИВАНОВИЧ", "19600101", "555-666-777 88"},
        {"ПЯТЫЙ", "ИВАН", "ИВАНОВИЧ", "19600101", "555-666-777 88"}}, 1, 0,
       "Ошибка при загрузке записи №2: такая запись уже есть (страховой номер 55566677788)"},
      {"the holder itself", {{"ПЕРВЫЙ", "ИВАН", "ИВАНОВИЧ", "19600101", "111-222-333 44"}}, 0, 1, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("Names.dbf", ForeignTable(0x03, 0x65, fields, c.rows, Text::TCodePage::Cp866));
    Dbf::TDbfTable foreign;
    foreign.Open(Path("Names.dbf"), Dbf::TOpenMode::Shared, true);
    TBindingSet set;
    set.Setup(TBindingSet::TDirection::Import, "Names", foreign.Fields());
    QString msg;
    for (auto [s, d] : {std::pair{"F", "FAM"}, {"I", "NAME1"}, {"O", "NAME2"}, {"D", "BIRTHDAY"}, {"SNILS", "PFNUM"}})
      ASSERT_TRUE(set.AddOneToOne(set.SourceIndex(s), set.DestIndex(d), msg));
    // "No" to the date question of each run.
    db.Io().answers.push_back(false);
    TDbfTransfer t(db.Box(), foreign, Path("Names.dbf"));
    t.RunImport(set.Bindings(), 2004, false);
    EXPECT_EQ(t.Report().personsAdded, c.added);
    EXPECT_EQ(t.Report().personsUpdated, c.updated);
    // value() with index -1 on an empty list gives an empty string, which matches the empty line
    // of the last case.
    EXPECT_EQ(t.Report().lines.value(t.Report().lines.size() - 1), QString::fromUtf8(c.line));
  }
  // Every number is held once.
  auto view = db.Box().OpenSecondView("Dbf_PersInfo");
  QStringList numbers;
  for (view->First(); !view->Eof(); view->Next())
    if (!view->GetString("PFNUM").trimmed().isEmpty()) numbers << view->GetString("PFNUM").trimmed();
  numbers.sort();
  EXPECT_EQ(numbers, (QStringList{"11122233344", "55566677788"}));
}

TEST_F(DbfTransfer, LoadingBindingsCountsTheFieldsNotFound) {
  QFile f(Path("b.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1,SNILS,PFNUM,0,\r\n2,NOSUCH,FAM,0,\r\n3,ADDR,Calc_5,3,\",\",COUNTRY,NOFIELD,CITY\r\n4,IM,NAME1,0,");
  f.close();
  Dbf::TFieldList fields;
  for (const auto& fd : kFields) fields << Dbf::TFieldDef{fd.name, Dbf::TFieldType(fd.type), fd.width, fd.decimals};
  TBindingSet set;
  set.Setup(TBindingSet::TDirection::Import, "FOREIGN", fields);
  int misses = 0;
  QString msg;
  ASSERT_TRUE(set.Load(Path("b.txt"), misses, msg));
  EXPECT_EQ(misses, 2);
  EXPECT_EQ(msg, QStringLiteral("2 - соответствий из файла-шаблона не загрузилось. Не найдены поля"));
  // Three bindings: the NOSUCH line is dropped, and the split keeps only the two fields that were
  // found.
  ASSERT_EQ(set.Bindings().size(), 3);
  EXPECT_EQ(set.Bindings()[1].destNames, (QStringList{"COUNTRY", "CITY"}));
  // The bound fields left their lists and come back when unbound.
  EXPECT_LT(set.SourceIndex("SNILS"), 0);
  EXPECT_LT(set.DestIndex("PFNUM"), 0);
  EXPECT_LT(set.SplitIndex("CITY"), 0);
  // Clear removes every binding, which puts the fields back into their lists.
  set.Clear();
  EXPECT_GE(set.SourceIndex("SNILS"), 0);
  EXPECT_GE(set.SplitIndex("CITY"), 0);
  // The caption shows the foreign table and field, then the destination table's and field's
  // captions.
  EXPECT_EQ(set.Caption([&] {
              TFieldsPaar p;
              p.source = "SNILS";
              p.dest = "PFNUM";
              p.destTable = "Dbf_PersInfo";
              return p;
            }()),
            QStringLiteral("FOREIGN::SNILS ====> Персональные данные::Страховой номер*"));
}

TEST_F(DbfTransfer, SplitRulesOfTheFieldsThatNeedThem) {
  // Document kind 21, named ПАСПОРТ.
  TDbTable& d = db.T("Dbf_CLDocum");
  d.Append();
  d.SetNumber("NUM", 21);
  d.SetString("ST_CODE", "ПАСПОРТ");
  d.Post();
  const QList<TRawField> fields = {{"PF", 'C', 14}, {"X", 'C', 120}};
  // Parts separated by ';': document kind, street, house, country.
  const QList<QStringList> rows = {{"00000000001", "ПАСПОРТ;ул. Мира;007;РФ"},
                                   {"00000000002", "ПАСПОРТ РФ, выдан;Зеленая УЛ.;1-а;РОССИЯ"},
                                   {"00000000003", "ПАСПОРТ СССР;ШОССЕ ЭНТУЗИАСТОВ;;ГДР"}};
  WriteFile("Other.dbf", ForeignTable(0x03, 0xC9, fields, rows, Text::TCodePage::Cp1251));
  Dbf::TDbfTable foreign;
  foreign.Open(Path("Other.dbf"), Dbf::TOpenMode::Shared, true);
  TBindingSet set;
  set.Setup(TBindingSet::TDirection::Import, "Other", foreign.Fields());
  QString msg;
  ASSERT_TRUE(set.AddOneToOne(set.SourceIndex("PF"), set.DestIndex("PFNUM"), msg));
  QList<int> order;
  for (const char* f : {"TDOC", "F_STREET", "F_HOUSE", "BCOUNTRY"}) order << set.SplitIndex(f);
  ASSERT_TRUE(set.AddOneToMany(set.SourceIndex("X"), order, QLatin1Char(';'), msg));
  db.Io().answers.push_back(false);
  TDbfTransfer t(db.Box(), foreign, Path("Other.dbf"));
  // The code-page flag is on because the file is in Cp1251.
  ASSERT_TRUE(t.RunImport(set.Bindings(), 2004, true));
  auto pers = db.Box().OpenSecondView("Dbf_PersInfo");
  pers->SetTag("PFNum");
  struct TWant {
    const char* pf;
    const char* tdoc;
    const char* street;
    const char* strext;
    const char* house;
    const char* country;
  };
  // "ПАСПОРТ" matches the row added above (21). "Зеленая УЛ." gives its kind to F_STREXT. "007"
  // and "1-а" become 7 and 1. РФ and РОССИЯ both give 643. An empty house and the unknown ГДР
  // leave their fields empty.
  for (const TWant& w : {TWant{"00000000001", "21", "ул. Мира", "", "7", "643"},
                         TWant{"00000000002", "14", "Зеленая", "УЛ", "1", "643"},
                         TWant{"00000000003", "1", "ШОССЕ ЭНТУЗИАСТОВ", "", "", ""}}) {
    ASSERT_TRUE(pers->Seek(QString::fromLatin1(w.pf))) << w.pf;
    EXPECT_EQ(pers->GetString("TDOC"), QString::fromUtf8(w.tdoc)) << w.pf;
    EXPECT_EQ(pers->GetString("F_STREET"), QString::fromUtf8(w.street)) << w.pf;
    EXPECT_EQ(pers->GetString("F_STREXT"), QString::fromUtf8(w.strext)) << w.pf;
    EXPECT_EQ(pers->GetString("F_HOUSE"), QString::fromUtf8(w.house)) << w.pf;
    EXPECT_EQ(pers->GetString("BCOUNTRY"), QString::fromUtf8(w.country)) << w.pf;
  }
  // "ГДР" has no row; the third person's report says so (an empty house is no refusal).
  EXPECT_TRUE(t.Report().lines.join("\n").contains(QStringLiteral("Место рождения: страна = ГДР")));
  EXPECT_FALSE(t.Report().lines.join("\n").contains(QStringLiteral("дом =")));
}

TEST_F(DbfTransfer, ExportWritesEveryPersonIntoTheForeignTable) {
  db.AddPersons(3);
  const QList<TRawField> fields = {{"SNILS", 'C', 11}, {"FAMILY", 'C', 30}, {"BORN", 'D', 8}};
  // An empty foreign table in the Windows code page.
  WriteFile("Out.dbf", ForeignTable(0x03, 0xC9, fields, {}, Text::TCodePage::Cp1251));
  Dbf::TDbfTable foreign;
  foreign.Open(Path("Out.dbf"));
  TBindingSet set;
  set.Setup(TBindingSet::TDirection::Export, "Out", foreign.Fields());
  QString msg;
  ASSERT_TRUE(set.AddOneToOne(set.SourceIndex("PFNUM"), set.DestIndex("SNILS"), msg));
  ASSERT_TRUE(set.AddOneToOne(set.SourceIndex("FAM"), set.DestIndex("FAMILY"), msg));
  ASSERT_TRUE(set.AddOneToOne(set.SourceIndex("BIRTHDAY"), set.DestIndex("BORN"), msg));
  TDbfTransfer t(db.Box(), foreign, Path("Out.dbf"));
  ASSERT_TRUE(t.RunExport(set.Bindings(), true));
  EXPECT_EQ(t.Report().rowsExported, 3);
  foreign.Close();
  // Another reader sees Windows text.
  QFile f(Path("Out.dbf"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The raw bytes contain the cp1251 encoding of the surname.
  EXPECT_TRUE(f.readAll().contains(Text::Encode(QStringLiteral("ФАМИЛИЯ2"), Text::TCodePage::Cp1251)));
  Dbf::TDbfTable back;
  back.Open(Path("Out.dbf"), Dbf::TOpenMode::Shared, true);
  // With translation off, the bytes are read as Windows text and come back unchanged.
  back.SetOemTranslation(false);
  back.First();
  // The first person's PFNUM fills all 11 characters of SNILS.
  EXPECT_EQ(back.GetString("SNILS"), QStringLiteral("00000000001"));
  EXPECT_EQ(back.GetString("FAMILY"), QStringLiteral("ФАМИЛИЯ1"));
  EXPECT_EQ(back.GetDate("BORN"), QDate(1951, 2, 2));
  EXPECT_EQ(db.Io().Texts("info").last(), QStringLiteral("Операция завершена"));
}

TEST_F(DbfTransfer, WithoutKeyBindingsEveryRecordIsANewPersonAndNoDateQuestionIsAnsweredYes) {
  const QList<TRawField> fields = {{"F", 'C', 40}};
  // Two rows with the same surname; the trailing true has ForeignTable write the first row as
  // deleted, as the comment below states.
  WriteFile("K.dbf", ForeignTable(0x03, 0x65, fields, {{"А"}, {"А"}}, Text::TCodePage::Cp866, true));
  Dbf::TDbfTable foreign;
  foreign.Open(Path("K.dbf"), Dbf::TOpenMode::Shared, true);
  TBindingSet set;
  set.Setup(TBindingSet::TDirection::Import, "K", foreign.Fields());
  QString msg;
  ASSERT_TRUE(set.AddOneToOne(set.SourceIndex("F"), set.DestIndex("FAM"), msg));
  // "No" to the date question.
  db.Io().answers.push_back(false);
  TDbfTransfer t(db.Box(), foreign, Path("K.dbf"));
  ASSERT_TRUE(t.RunImport(set.Bindings(), 2004, false));
  // The deleted first record is no person.
  EXPECT_EQ(t.Report().personsAdded, 1);
  auto pers = db.Box().OpenSecondView("Dbf_PersInfo");
  pers->First();
  // DATEANKT stays empty after the date question was answered "no".
  EXPECT_TRUE(pers->IsEmpty("DATEANKT"));
  // Only one question is asked, because no clock number is bound.
  EXPECT_EQ(db.Io().Texts("ask").size(), 1);
}

}  // namespace
