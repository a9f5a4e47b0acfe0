// kvaris-cli person filter, person list --filter and person find over a
// database made by kvaris-cli itself; forming takes only the filtered
// persons.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/cli_runner.h"
#include "support/qt_printers.h"

namespace {
// U reads a narrow literal as UTF-8, so Cyrillic filter values and messages match what the CLI
// prints.
QString U(const char* s) { return QString::fromUtf8(s); }

// The fixture holds three mode 1 persons for 2010. ИВАНОВ and СИДОРОВ share the office ЦЕХ 1.
// ПЕТРОВ's office holds an apostrophe, a double quote and "(1=1)", so filter values can be checked
// to stay data. The clock numbers 7, 3 and 5 are used by find.
class PersonFilterCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
    struct {
      const char* fam;
      const char* office;
      const char* clock;
    } persons[] = {{"ИВАНОВ", "ЦЕХ 1", "7"}, {"ПЕТРОВ", "О'НИЛ\" (1=1)", "3"}, {"СИДОРОВ", "ЦЕХ 1", "5"}};
    for (const auto& p : persons) {
      const TCliResult r = Run({"person", "add", "--mode", "1", "--year", "2010", "--set", U("FAM=") + U(p.fam), "--set",
                                U("NAME1=иван"), "--set", U("SEX=М"), "--set", "BIRTHDAY=01.01.1970", "--set",
                                U("OFFICE=") + U(p.office), "--set", U("CLOCKNUM=") + p.clock});
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
  }
  // Lists mode 1 for 2010 plus any extra arguments, and returns each person's surname, the first
  // space-separated word of fio, in listed order. It uses EXPECT, because an ASSERT cannot return
  // from a function that gives back a value.
  QStringList Listed(QStringList extra = {}) {
    const TCliResult r = Run(QStringList{"--json", "person", "list", "--mode", "1", "--year", "2010"} + extra);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.out.toUtf8()).object()["persons"].toArray())
      out << v.toObject()["fio"].toString().section(' ', 0, 0);
    return out;
  }
  // Filter.dat is looked for under the Org1 folder of the test base.
  QString OrgFolder() { return QDir(base).filePath("Org1"); }
};

TEST_F(PersonFilterCli, ListWithGivenConditionsKeepsValuesAsData) {
  // The lowercase value "цех 1" matches the stored upper-case office.
  EXPECT_EQ(Listed({"--filter", U("office=цех 1")}), (QStringList{U("ИВАНОВ"), U("СИДОРОВ")}));
  // Inside quotes a doubled quote stands for one, so the whole odd office value matches ПЕТРОВ and
  // nobody else.
  EXPECT_EQ(Listed({"--filter", U("office=\"О'НИЛ\"\" (1=1)\"")}), QStringList{U("ПЕТРОВ")});
  // The trailing ".OR." text stays part of the value and joins no further condition, so nobody
  // matches.
  EXPECT_EQ(Listed({"--filter", U("office=ЦЕХ 1\".OR.\"")}), QStringList());
  // An unknown key is a usage error, exit 2, and names the key it did not recognise.
  const TCliResult bad = Run({"person", "list", "--filter", "colour=red"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.err.contains(U("Условие фильтра не распознано: colour"))) << bad.err.toStdString();
}

TEST_F(PersonFilterCli, SetFilterIsKeptAndFormingTakesOnlyItsPersons) {
  // Setting the filter reports in "accepted" how many persons pass it, here 2, and stores it in
  // Filter.dat.
  const TCliResult set = Run({"--json", "person", "filter", "set", U("office=ЦЕХ 1"), "--mode", "1", "--year", "2010"});
  ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(set.out.toUtf8()).object()["accepted"].toInt(), 2);
  EXPECT_TRUE(QFile::exists(QDir(OrgFolder()).filePath("Filter.dat")));
  // A new run of the program starts with the filter in force.
  EXPECT_EQ(Listed(), (QStringList{U("ИВАНОВ"), U("СИДОРОВ")}));
  EXPECT_EQ(Listed({"--filter", "saved"}), (QStringList{U("ИВАНОВ"), U("СИДОРОВ")}));

  // While the filter is in force, forming kind 1 builds one pack whose document count covers only
  // the two filtered persons.
  const TCliResult formed = Run({"--json", "pack", "form", "--kind", "1", "--year", "2010", "--no-forms"});
  ASSERT_EQ(formed.exitCode, 0) << formed.err.toStdString();
  const QJsonArray packs = QJsonDocument::fromJson(formed.out.toUtf8()).array();
  ASSERT_EQ(packs.size(), 1) << formed.out.toStdString();
  EXPECT_EQ(packs[0].toObject()["documents"].toInt(), 2);

  // "cancel" removes Filter.dat, so later runs list all three again.
  ASSERT_EQ(Run({"person", "filter", "cancel"}).exitCode, 0);
  EXPECT_FALSE(QFile::exists(QDir(OrgFolder()).filePath("Filter.dat")));
  EXPECT_EQ(Listed(), (QStringList{U("ИВАНОВ"), U("ПЕТРОВ"), U("СИДОРОВ")}));
  // The second form takes only the person who was not formed before.
  const TCliResult rest = Run({"--json", "pack", "form", "--kind", "1", "--year", "2010", "--no-forms"});
  const QJsonArray more = QJsonDocument::fromJson(rest.out.toUtf8()).array();
  ASSERT_EQ(more.size(), 1) << rest.out.toStdString() << rest.err.toStdString();
  EXPECT_EQ(more[0].toObject()["documents"].toInt(), 1);  // ПЕТРОВ, left out before
}

TEST_F(PersonFilterCli, DamagedFilterDatIsRefusedClearly) {
  ASSERT_EQ(Run({"person", "filter", "set", U("office=ЦЕХ 1")}).exitCode, 0);
  QFile f(QDir(OrgFolder()).filePath("Filter.dat"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // 66 bytes of 0xFF replace the saved filter. Reading it back must fail with exit 1 and name the
  // damaged file, rather than apply garbage.
  f.write(QByteArray(66, '\xff'));
  f.close();
  const TCliResult r = Run({"person", "list", "--filter", "saved"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(U("Файл Filter.dat поврежден"))) << r.err.toStdString();
}

TEST_F(PersonFilterCli, SelectedPersonsAndSearchUnderTheFilter) {
  // The keys come from the unfiltered list, in listed order. The selection takes the third and the
  // first of them.
  const TCliResult ids = Run({"--json", "person", "list"});
  QList<qint64> keys;
  for (const QJsonValue& v : QJsonDocument::fromJson(ids.out.toUtf8()).object()["persons"].toArray())
    keys << v.toObject()["uniqNum"].toInteger();
  ASSERT_EQ(keys.size(), 3);
  const TCliResult sel = Run({"--json", "person", "filter", "set", "--selected",
                              QString::number(keys[2]) + ',' + QString::number(keys[0])});
  ASSERT_EQ(sel.exitCode, 0) << sel.err.toStdString();
  EXPECT_EQ(QJsonDocument::fromJson(sel.out.toUtf8()).object()["accepted"].toInt(), 2);

  // The office filter replaces the selection before find runs.
  ASSERT_EQ(Run({"person", "filter", "set", U("office=ЦЕХ 1")}).exitCode, 0);
  // ПЕТРОВ (3) is outside the filter: the next person shown is taken.
  const TCliResult f = Run({"--json", "person", "find", "--clock", "3"});
  EXPECT_EQ(f.exitCode, 0);
  EXPECT_EQ(QJsonDocument::fromJson(f.out.toUtf8()).object()["fio"].toString().section(' ', 0, 0), U("СИДОРОВ"));
  // No person has clock number 6. find exits 1 yet still reports a person, ИВАНОВ.
  const TCliResult g = Run({"--json", "person", "find", "--clock", "6"});
  EXPECT_EQ(g.exitCode, 1);
  EXPECT_EQ(QJsonDocument::fromJson(g.out.toUtf8()).object()["fio"].toString().section(' ', 0, 0), U("ИВАНОВ"));
  // find without --clock is a usage error, exit 2.
  EXPECT_EQ(Run({"person", "find"}).exitCode, 2);
}

}  // namespace
