// kvaris-cli check over a database made by kvaris-cli itself, with persons
// written straight into its person table.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "support/cli_runner.h"

namespace {
// Decodes a UTF-8 literal into a QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// A questionnaire (work mode 1) complete but for what `drop` names.
QMap<QString, QString> Questionnaire(const QString& fam, const QString& drop = QString()) {
  // Fifteen fields that make a mode 1 questionnaire complete. Removing the one named by drop makes
  // it incomplete, and an empty drop removes nothing.
  QMap<QString, QString> p{{"FAM", fam},          {"NAME1", U("ИВАН")},        {"SEX", U("М")},
                           {"TDOC", "14"},        {"DOCSERROM", "45"},          {"DOCSERRUS", "01"},
                           {"DOCNUM", "123456"},  {"DATEGIVE", "01.02.2003"},   {"BIRTHDAY", "05.06.1970"},
                           {"BREGION", U("ТВЕРСКАЯ")}, {"DATEANKT", "10.01.2005"}, {"INDEX", "170000"},
                           {"REGION", U("ТВЕРСКАЯ")}, {"CITY", U("ТВЕРЬ")}, {"PFNUM", "11223344595"}};
  p.remove(drop);
  return p;
}

// Each test gets a base made by OpenTestBase, and a fatal failure there stops the test. Persons
// and rows are written straight into the Org1 tables, bypassing the CLI.
class CheckCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
  }

  QString PersonFile() const { return QDir(base).filePath("Org1/PersInf.dbf"); }

  // Appends one person whose UNIQNUM is the key, with the given fields stored as strings.
  void AddPerson(qint64 key, const QMap<QString, QString>& fields) {
    Dbf::TDbfTable t;
    t.Open(PersonFile());
    t.Append();
    t.SetNumber("UNIQNUM", double(key));
    for (auto it = fields.begin(); it != fields.end(); ++it) t.SetString(it.key(), it.value());
    t.Post();
  }

  // Appends a row to a table of the organisation folder.
  void AddRow(const QString& file, const QMap<QString, QString>& fields) {
    Dbf::TDbfTable t;
    t.Open(QDir(base).filePath("Org1/" + file));
    t.Append();
    for (auto it = fields.begin(); it != fields.end(); ++it) t.SetString(it.key(), it.value());
    t.Post();
  }

  // Returns the FULLINFSET text of the person with that key, or "?" when no such person exists, so
  // a missing person is never taken for empty marks.
  QString FullInfSet(qint64 key) {
    Dbf::TDbfTable t;
    t.Open(PersonFile(), Dbf::TOpenMode::Shared, true);
    return t.Locate("UNIQNUM", QVariant(key)) ? t.GetString("FULLINFSET") : QStringLiteral("?");
  }

  // Parses stdout as a JSON object; output that is not JSON gives an empty object.
  QJsonObject Json(const TCliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }
};
}  // namespace

// Person 2 lacks DATEANKT, so only person 1 is complete and only person 1's marks change. A second
// run with identical data must find every mark already correct and rewrite nobody.
TEST_F(CheckCli, CountsAndMarksOneMode) {
  AddPerson(1, Questionnaire(U("ПЕТРОВ")));
  AddPerson(2, Questionnaire(U("СИДОРОВ"), "DATEANKT"));
  const TCliResult r = Run({"check", "--year", "2005", "--mode", "1", "--list", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o["persons"].toInt(), 2);
  EXPECT_EQ(o["personsRewritten"].toInt(), 1);
  const QJsonArray modes = o["modes"].toArray();
  ASSERT_EQ(modes.size(), 1);
  const QJsonObject m = modes[0].toObject();
  EXPECT_EQ(m["mode"].toInt(), 1);
  EXPECT_EQ(m["year"].toInt(), 2005);
  EXPECT_EQ(m["complete"].toInt(), 1);
  EXPECT_EQ(m["incomplete"].toInt(), 1);
  const QJsonArray people = m["incompletePersons"].toArray();
  ASSERT_EQ(people.size(), 1);
  EXPECT_EQ(people[0].toObject()["uniqNum"].toInt(), 2);
  EXPECT_TRUE(people[0].toObject()["fio"].toString().startsWith(U("СИДОРОВ")));
  // Mode 1 of 2005 is bit 40: byte 5, bit 0.
  EXPECT_EQ(FullInfSet(1), U("00000000000100000000000000000000"));
  // The incomplete person gets no mark: its field stays blank apart from padding.
  EXPECT_EQ(FullInfSet(2).trimmed(), QString());

  // A second run finds every mark in place.
  const TCliResult again = Run({"check", "--year", "2005", "--mode", "1", "--json"});
  ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_EQ(Json(again)["personsRewritten"].toInt(), 0);
}

// Without --mode every mode that has the year is checked. Here person 1 is complete only for mode
// 1, so it appears in the list of incomplete persons.
TEST_F(CheckCli, EveryModeOfAYearAsText) {
  AddPerson(1, Questionnaire(U("ПЕТРОВ")));
  const TCliResult r = Run({"check", "--year", "2005", "--list"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Modes 4, 7 and 8 have no year 2005; the five others are counted.
  for (const char* line : {"1 АНК 2005: полных 1, неполных 0", "2 ОБМ 2005: полных 0, неполных 1",
                           "3 ДУБ 2005: полных 0, неполных 1", "5 ИН4 2005: полных 0, неполных 1",
                           "6 КОН 2005: полных 0, неполных 1"})
    EXPECT_TRUE(r.out.contains(U(line))) << line << "\n" << r.out.toStdString();
  for (const char* absent : {"ИН3", "ДВ1", "ДВ3"}) EXPECT_FALSE(r.out.contains(U(absent))) << absent;
  EXPECT_TRUE(r.out.contains(U("  НД 1 ПЕТРОВ"))) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(U("Отметки изменены у лиц: 1")));
}

// --all marks every year of every kind. The first byte, "03", holds bits 0 and 1.
TEST_F(CheckCli, AllYearsOfEveryKind) {
  AddPerson(1, Questionnaire(U("ПЕТРОВ")));
  const TCliResult r = Run({"check", "--all", "--year", "2003", "--mode", "1", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // Mode 1 in 2002 and 2011 (bits 1 and 118), kind 0 in 2002 (bit 0) …
  const QString marks = FullInfSet(1);
  ASSERT_EQ(marks.size(), 32);
  EXPECT_EQ(marks.left(2), "03");
  // Characters 28 and 29 are byte 14, which covers bits 112 to 119, so bit 118 is shift 6 within
  // that byte.
  const int byte14 = marks.mid(28, 2).toInt(nullptr, 16);  // bits 112..119
  EXPECT_TRUE(byte14 & (1 << (118 - 112)));
}

// Exit code 0 means success, 1 means the organisation was not found and 2 means bad arguments. The
// organisation may be given as digits, with dashes, or as its folder name in any case with a
// trailing backslash. An empty errContains matches any stderr, so those cases check only the exit
// code.
TEST_F(CheckCli, OrganisationsAndBadArguments) {
  AddPerson(1, Questionnaire(U("ПЕТРОВ")));
  struct {
    QStringList args;
    int exitCode;
    const char* errContains;
  } cases[] = {
      {{"check", "--org", "087000000001", "--year", "2005", "--mode", "1"}, 0, ""},
      {{"check", "--org", "087-000-000001", "--year", "2005", "--mode", "1"}, 0, ""},
      {{"check", "--org", "org1\\", "--year", "2005", "--mode", "1"}, 0, ""},
      {{"check", "--org", "Org7"}, 1, "Организация не найдена: Org7"},
      {{"check", "--mode", "9"}, 2, "Режим работы должен быть от 1 до 8"},
      {{"check", "--mode", "x"}, 2, "Не число в параметре --mode"},
      {{"check", "--mode", "4", "--year", "2005"}, 2, "Год 2005 вне лет режима 4"},
      {{"check", "--year", "1990"}, 2, "Год 1990 не отчетный ни для одного режима"},
      {{"check", "extra"}, 2, "Лишние аргументы"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const TCliResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(U(c.errContains))) << r.err.toStdString();
  }
}

// Each person is judged by its own rows of the year: the rows of one do
// not make another complete, nor do rows of another year.
TEST_F(CheckCli, EachPersonByItsOwnRows) {
  // All three persons share the same fields, so the only difference between them is their rows.
  const QMap<QString, QString> szv4{{"FAM", U("ИВАНОВА")},    {"NAME1", U("МАРИЯ")},     {"PFNUM", "11223344595"},
                                    {"F_INDEX", "101000"},     {"F_REGION", U("МОСКВА")}, {"F_STREET", U("ТВЕРСКАЯ")}};
  // Adds one dues row and one Stage row for a person and year; the Stage UNIQNUM joins the two
  // texts, so "1" and "2005" give "12005".
  auto addYear = [&](const char* person, const char* year) {
    AddRow("PersDue.dbf", {{"UNIQLEV1", person}, {"InfoYear", year}, {"CATCODE", U("НР")}, {"INFOTYPE", "1"},
                           {"INSURPART", "100"}});
    AddRow("Stage.dbf", {{"UNIQNUM", QString(person) + year}, {"UNIQLEV1", person}, {"InfoYear", year}});
  };
  AddPerson(1, szv4);
  AddPerson(2, szv4);
  AddPerson(3, szv4);
  addYear("1", "2005");
  addYear("3", "2004");
  // Person 1 has rows for 2005, person 3 only for 2004 and person 2 none, so only person 1 is
  // complete.
  const TCliResult r = Run({"check", "--year", "2005", "--mode", "5", "--list", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject m = Json(r)["modes"].toArray()[0].toObject();
  EXPECT_EQ(m["complete"].toInt(), 1);
  EXPECT_EQ(m["incomplete"].toInt(), 2);
  QList<int> incomplete;
  for (const QJsonValue& p : m["incompletePersons"].toArray()) incomplete << p.toObject()["uniqNum"].toInt();
  EXPECT_EQ(incomplete, (QList<int>{2, 3}));
}
