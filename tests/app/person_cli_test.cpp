// kvaris-cli person over a database made by kvaris-cli itself: the card's
// table of cases, and what list, show, edit and delete report.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/cli_runner.h"
#include "support/person_card_cases.h"

namespace {
// U reads a narrow literal as UTF-8, so the Cyrillic values and messages written in this file
// compare equal to the QStrings the CLI prints.
QString U(const char* s) { return QString::fromUtf8(s); }

// Each test gets a fresh base from OpenTestBase. ASSERT_NO_FATAL_FAILURE ends SetUp as soon as
// that fails, so no case runs against a half-made database.
class PersonCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
  }

  // Builds a JSON-mode "person add" for year 2010, with one --set FIELD=value for each pair, in
  // the given order. For example, Add(5, {{"FAM","иванов"}}) runs --json person add --mode 5
  // --year 2010 --set FAM=иванов. Callers read the reply through Json.
  TCliResult Add(int mode, const std::vector<std::pair<const char*, const char*>>& fields) {
    QStringList args{"--json", "person", "add", "--mode", QString::number(mode), "--year", "2010"};
    for (const auto& [f, v] : fields) args << "--set" << U(f) + '=' + U(v);
    return Run(args);
  }

};

// Runs once for every TPersonCardCase from PersonCardCases(). The suffix of each test's name is
// the case's own name, as set by the generator at the instantiation below.
class SharedCliCases : public PersonCli, public ::testing::WithParamInterface<TPersonCardCase> {};

// The seed person is saved first, so every case is judged against a base that already holds one
// person. A case whose message is null must be saved. Any other case must be refused with exit 1,
// with its message both in the JSON and after the "Ошибка: " prefix on stderr.
TEST_P(SharedCliCases, SavesOrRefusesWithTheCardsMessage) {
  const TPersonCardCase& c = GetParam();
  const TCliResult seed = Add(1, SeedPersonFields());
  ASSERT_EQ(seed.exitCode, 0) << seed.err.toStdString();
  const TCliResult r = Add(c.mode, c.fields);
  const QJsonObject o = Json(r);
  if (!c.message) {
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(o["saved"].toBool());
    return;
  }
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(o["saved"].toBool());
  EXPECT_EQ(o["message"].toString(), U(c.message));
  EXPECT_TRUE(r.err.contains(U("Ошибка: ") + U(c.message))) << r.err.toStdString();
  // The mode 1 list for 2010 must still hold only the seed person, which shows the refusal wrote
  // nothing.
  const QJsonArray persons = Json(Run({"--json", "person", "list", "--mode", "1", "--year", "2010"}))["persons"].toArray();
  EXPECT_EQ(persons.size(), 1) << "a refused person was written";
}

// The lambda passes each case's name to gtest as the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Cli, SharedCliCases, ::testing::ValuesIn(PersonCardCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lowercase input goes in. The list and the card return it upper-cased, and show finds the record
// both by the uniqNum key and by the formatted insurance number.
TEST_F(PersonCli, AddedPersonIsListedShownAndMarked) {
  const TCliResult r = Add(5, {{"FAM", "иванов"},
                               {"NAME1", "иван"},
                               {"PFNUM", "11223344595"},
                               {"F_INDEX", "170000"},
                               {"F_CITY", "тверь"},
                               {"F_STREET", "ленина"},
                               {"INSURPART", "1000.50"},
                               {"PrevIns", "100"}});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // "complete" is reported by add itself for this set of fields.
  EXPECT_TRUE(Json(r)["complete"].toBool());
  // The key is kept so that show can be checked to return this very record.
  const qint64 key = Json(r)["uniqNum"].toInteger();

  const QJsonObject list = Json(Run({"--json", "person", "list", "--mode", "5", "--year", "2010"}));
  ASSERT_EQ(list["persons"].toArray().size(), 1);
  const QJsonObject row = list["persons"].toArray()[0].toObject();
  // fio is the upper-cased surname followed by initials. No NAME2 was given, so the second initial
  // is left as a bare dot.
  EXPECT_EQ(row["fio"].toString(), U("ИВАНОВ И. ."));
  EXPECT_EQ(row["flags"].toString(), "") << "complete data show no НД";
  // The same person, listed under mode 1, carries НД, so the mark depends on the mode asked for
  // and not only on the stored fields.
  const QJsonObject other = Json(Run({"--json", "person", "list", "--mode", "1", "--year", "2010"}));
  EXPECT_EQ(other["persons"].toArray()[0].toObject()["flags"].toString(), U("НД"));

  // The number is given with separators as "112-233-445 95", yet it finds the person saved as
  // 11223344595.
  const TCliResult show = Run({"--json", "person", "show", "112-233-445 95", "--mode", "5", "--year", "2010"});
  ASSERT_EQ(show.exitCode, 0) << show.err.toStdString();
  const QJsonObject card = Json(show);
  EXPECT_EQ(card["uniqNum"].toInteger(), key);
  QMap<QString, QString> values;
  // Here the card's fields are keyed by their "control" name; the other tests key the same array
  // by "field".
  for (const QJsonValue& f : card["fields"].toArray()) values[f.toObject()["control"].toString()] = f.toObject()["value"].toString();
  EXPECT_EQ(values["LE2_Fam"], U("ИВАНОВ"));
  // CATCODE was never set, yet the card shows НР, so the save fills this value in by itself.
  EXPECT_EQ(values["LE2_CatCode"], U("НР"));
  EXPECT_EQ(values["CE2_INSURPART"], "1000.50");
  // Adding a person alone creates no documents.
  EXPECT_TRUE(card["documents"].toArray().isEmpty());
}

// The edit reads its values from a JSON file through --from. A string value is upper-cased like
// typed input, and the number 17 comes back as the text "17".
TEST_F(PersonCli, EditFromAJsonFileAndDeleteWithTheQuestion) {
  ASSERT_EQ(Add(1, SeedPersonFields()).exitCode, 0);
  const QString file = dir.filePath("person.json");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file holds only NAME2 and CLOCKNUM. FAM comes from SeedPersonFields and must come through
  // the edit unchanged.
  f.write(QJsonDocument(QJsonObject{{"NAME2", U("петрович-сидоров")}, {"CLOCKNUM", 17}}).toJson());
  f.close();
  const TCliResult e = Run({"person", "edit", "11223344595", "--mode", "1", "--year", "2010", "--from", file});
  ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
  const QJsonObject card = Json(Run({"--json", "person", "show", "11223344595", "--mode", "1", "--year", "2010"}));
  QMap<QString, QString> values;
  for (const QJsonValue& v : card["fields"].toArray()) values[v.toObject()["field"].toString()] = v.toObject()["value"].toString();
  EXPECT_EQ(values["NAME2"], U("ПЕТРОВИЧ-СИДОРОВ"));
  EXPECT_EQ(values["CLOCKNUM"], "17");
  EXPECT_EQ(values["FAM"], U("ПЕТРОВ")) << "fields not given keep their values";

  // --no answers the delete confirmation: the command exits 1 and prints the question on stderr.
  // --yes then deletes. Afterwards a list with no mode or year comes back empty.
  const TCliResult no = Run({"--no", "person", "delete", "11223344595"});
  EXPECT_EQ(no.exitCode, 1);
  EXPECT_TRUE(no.err.contains(U("Вы действительно хотите удалить данную запись ?")));
  EXPECT_EQ(Run({"--yes", "person", "delete", "11223344595"}).exitCode, 0);
  EXPECT_TRUE(Json(Run({"--json", "person", "list"}))["persons"].toArray().isEmpty());
}

// Usage errors exit 2: no --set at all, mode 9, year 1999, and a --set without '='. An unknown
// field name and a show of a number nobody has are run errors instead, and exit 1.
TEST_F(PersonCli, UsageErrors) {
  EXPECT_EQ(Run({"person", "add"}).exitCode, 2) << "no values";
  EXPECT_EQ(Run({"person", "add", "--mode", "9", "--set", "FAM=А"}).exitCode, 2);
  EXPECT_EQ(Run({"person", "add", "--mode", "5", "--year", "1999", "--set", "FAM=А"}).exitCode, 2);
  EXPECT_EQ(Run({"person", "add", "--set", "FAM"}).exitCode, 2);
  const TCliResult unknown = Run({"person", "add", "--mode", "5", "--set", "NOSUCH=1"});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_EQ(Run({"person", "show", "777"}).exitCode, 1);
}

}  // namespace

namespace {

TEST_F(PersonCli, MassCorrectionAndActualisation) {
  // An application needs the birth date of the questionnaire.
  ASSERT_EQ(Add(1, {{"FAM", "ИВАНОВ"}, {"NAME1", "ИВАН"}, {"PFNUM", "11223344595"}, {"BIRTHDAY", "01.01.1980"}}).exitCode, 0);
  // The second person is in mode 5, so the mass correction must reach both modes to report 2.
  ASSERT_EQ(Add(5, {{"FAM", "ОРЛОВ"}, {"NAME1", "ОЛЕГ"}, {"PFNUM", "92000000300"}}).exitCode, 0);
  // "correct" asks before changing every person, and --yes confirms it. The reply's "persons"
  // field counts the people changed.
  const TCliResult c = Run({"--yes", "--json", "person", "correct", "--year", "2010", "--set", U("F_CITY=тверь")});
  ASSERT_EQ(c.exitCode, 0) << c.err.toStdString();
  EXPECT_EQ(Json(c)["persons"].toInt(), 2);
  const QJsonObject card = Json(Run({"--json", "person", "show", "92000000300", "--mode", "5", "--year", "2010"}));
  QMap<QString, QString> values;
  for (const QJsonValue& v : card["fields"].toArray()) values[v.toObject()["field"].toString()] = v.toObject()["value"].toString();
  EXPECT_EQ(values["F_CITY"], U("ТВЕРЬ"));
  // A field that correct does not offer, such as FAM, is refused with exit 1 even under --yes.
  EXPECT_EQ(Run({"--yes", "person", "correct", "--set", "FAM=X"}).exitCode, 1) << "only the offered fields";

  // Editing the person under mode 2, with a new surname and a fill date, gives actualize kind 2 a
  // change to find.
  const TCliResult e = Run({"person", "edit", "11223344595", "--mode", "2", "--year", "2010", "--set", U("FAM=ИВАНОВСКИЙ"),
                            "--set", "FILLDATE=01.03.2010"});
  ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
  // --list only reports the pending changes per field as old and new values. The run without
  // --list then writes FAM into the mode 1 card.
  const QJsonObject listed = Json(Run({"--json", "person", "actualize", "--kind", "2", "--year", "2010", "--list"}));
  ASSERT_EQ(listed["persons"].toArray().size(), 1);
  EXPECT_EQ(listed["persons"].toArray()[0].toObject()["changes"].toObject()["FAM"].toObject()["new"].toString(),
            U("ИВАНОВСКИЙ"));
  ASSERT_EQ(Run({"person", "actualize", "--kind", "2", "--year", "2010"}).exitCode, 0);
  const QJsonObject after = Json(Run({"--json", "person", "show", "11223344595", "--mode", "1", "--year", "2010"}));
  for (const QJsonValue& v : after["fields"].toArray()) {
    if (v.toObject()["field"].toString() == "FAM") {
      EXPECT_EQ(v.toObject()["value"].toString(), U("ИВАНОВСКИЙ"));
    }
  }
  // Kind 3 has nothing pending, so actualize exits 1 with "Нет данных.".
  const TCliResult none = Run({"person", "actualize", "--kind", "3", "--year", "2010"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_TRUE(none.err.contains(U("Нет данных."))) << none.err.toStdString();
}

// Three persons are saved in mode 5. "pack form" then marks those it unloads with ВД, and the
// marks are cleared and the persons deleted the way the main window's commands do it.
TEST_F(PersonCli, DeleteSelectedAndClearUnloadInformationAsTheMainWindowDoes) {
  for (const char* pf : {"11223344595", "92000000300", "12345678964"})
    ASSERT_EQ(Add(5, {{"FAM", "ОРЛОВ"}, {"NAME1", "ОЛЕГ"}, {"PFNUM", pf}}).exitCode, 0);
  const TCliResult formed = Run({"pack", "form", "--kind", "5", "--year", "2010", "--no-forms"});
  ASSERT_EQ(formed.exitCode, 0) << formed.err.toStdString();
  // Runs a fresh list on every call and maps pfNum to flags, so each call sees the base as it is
  // now, after the command before it.
  const auto flags = [&] {
    QMap<QString, QString> f;
    const QJsonObject o = Json(Run({"--json", "person", "list", "--mode", "5", "--year", "2010"}));
    for (const QJsonValue& v : o["persons"].toArray()) f[v.toObject()["pfNum"].toString()] = v.toObject()["flags"].toString();
    return f;
  };
  ASSERT_EQ(flags().value("92000000300"), U("ВД"));

  // Only the person named loses the unload mark.
  const TCliResult cleared = Run({"--yes", "--json", "person", "clear-unload", "92000000300", "--mode", "5"});
  ASSERT_EQ(cleared.exitCode, 0) << cleared.err.toStdString();
  EXPECT_GE(Json(cleared)["rows"].toInt(), 1);
  EXPECT_NE(flags().value("92000000300"), U("ВД"));
  EXPECT_EQ(flags().value("11223344595"), U("ВД"));
  // Without a name, clear-unload would touch all persons. --no declines it, so the command exits 1
  // and the remaining marks stay.
  EXPECT_EQ(Run({"--no", "person", "clear-unload", "--mode", "5"}).exitCode, 1);
  EXPECT_EQ(flags().value("11223344595"), U("ВД")) << "cleared after No";

  // A name that finds nobody stops the deletion before anything goes.
  EXPECT_EQ(Run({"--yes", "person", "delete-selected", "11223344595", "20000000119"}).exitCode, 1);
  // Declining the confirmation also exits 1, and all three persons are still listed.
  EXPECT_EQ(Run({"--no", "person", "delete-selected", "11223344595", "12345678964"}).exitCode, 1);
  EXPECT_EQ(flags().size(), 3);
  // Both named persons exist and --yes confirms. "deleted" counts 2, and only 92000000300 remains.
  const TCliResult del = Run({"--yes", "--json", "person", "delete-selected", "11223344595", "12345678964"});
  ASSERT_EQ(del.exitCode, 0) << del.err.toStdString();
  EXPECT_EQ(Json(del)["deleted"].toInt(), 2);
  EXPECT_EQ(flags().keys(), QStringList{"92000000300"});
}

}  // namespace

namespace {

// The declaration of additional contributions is entered with the address
// of residence, and its document carries that address.
TEST_F(PersonCli, DeclarationAddressIsTheOneItsDocumentWrites) {
  // --yes answers any question that the mode 7 add asks. The address is given in the F_ fields,
  // and the document's records must repeat the city, street and index.
  const TCliResult r = Run({"--yes", "person", "add", "--mode", "7", "--year", "2010", "--set", U("FAM=ИВАНОВ"), "--set",
                            U("NAME1=ИВАН"), "--set", "PFNUM=11223344595", "--set", U("SEX=М"), "--set",
                            "BIRTHDAY=01.02.1970", "--set", "DATEDECLAP=01.03.2010", "--set", "DECLADDPAY=1", "--set",
                            "F_INDEX=170000", "--set", U("F_CITY=ТВЕРЬ"), "--set", U("F_STREET=ЛЕНИНА"), "--set",
                            "F_HOUSE=5", "--set", "F_FLAT=12"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // --records prints the document's records as text, which is searched for the address parts.
  const TCliResult doc =
      Run({"doc", "show", "--person", "11223344595", "--mode", "7", "--year", "2010", "--records"});
  ASSERT_EQ(doc.exitCode, 0) << doc.err.toStdString();
  EXPECT_TRUE(doc.out.contains(U("ТВЕРЬ"))) << doc.out.toStdString();
  EXPECT_TRUE(doc.out.contains(U("ЛЕНИНА"))) << doc.out.toStdString();
  EXPECT_TRUE(doc.out.contains("170000")) << doc.out.toStdString();
}

}  // namespace
