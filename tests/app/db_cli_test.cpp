/*
 * Drives the command-line tool through RunCli against a base folder made fresh in a temporary
 * directory, and checks its exit codes, its JSON output and the tables it leaves on disk. Each
 * test builds its own base, so no state passes between tests. Within a test the calls run in order
 * and later calls rely on what earlier ones made, such as the organisation created by the first
 * successful open. Table structures are read back through Dbf::TDbfTable and compared field by
 * field with the definitions from TSchema.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "storage/folder_rules.h"
#include "storage/schema.h"
#include "support/cli_runner.h"

namespace {
// Parses the captured standard output as one JSON object. Output that is not a JSON object gives
// an empty QJsonObject, so the lookups that follow read undefined values and the expectations fail
// instead of crashing.
QJsonObject JsonOf(const TCliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }
}  // namespace

// Runs init once on an empty base. It checks that every schema table is reported as created and
// that both folders are reported with a trailing slash, then checks each file's fields against the
// schema.
TEST(DbCli, InitCreatesEveryTableWithItsStructure) {
  QTemporaryDir tmp;
  const QString base = tmp.path() + "/db";
  const TCliResult r = RunCli({"--base", base, "--json", "db", "init"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject o = JsonOf(r);
  // The counts only match if a first init creates each schema table exactly once.
  EXPECT_EQ(o["tablesCreated"].toArray().size(), TSchema::Tables().size());
  EXPECT_EQ(o["codes"].toString(), base + "/Codes/");
  EXPECT_EQ(o["organisation"].toString(), base + "/Org1/");
  // Init alone must not create DBSet.dbf. The next test sees it appear after the first db open.
  EXPECT_FALSE(QFile::exists(base + "/Org1/DBSet.dbf")) << "the key counter comes with the first opening";
  for (const TTableDef& def : TSchema::Tables()) {
    // The folder follows the table's TTableFolder: Base tables sit directly in the base, Codes
    // tables under Codes, and every other table under Org1.
    const QString folder = def.folder == TTableFolder::Base ? base : def.folder == TTableFolder::Codes ? base + "/Codes" : base + "/Org1";
    Dbf::TDbfTable t;
    t.Open(folder + "/" + def.fileName, Dbf::TOpenMode::Shared, true);
    // An ASSERT rather than an EXPECT, because with a different field count the loop below would
    // index past the end of one of the two lists.
    ASSERT_EQ(t.FieldCount(), def.fields.size()) << def.fileName.toStdString();
    for (int i = 0; i < def.fields.size(); ++i) {
      // Names are compared upper-cased, so the file and the schema may differ only in letter case.
      EXPECT_EQ(t.Field(i).name.toUpper(), def.fields[i].name.toUpper());
      EXPECT_EQ(t.Field(i).width, def.fields[i].width) << def.fileName.toStdString() << " " << def.fields[i].name.toStdString();
      EXPECT_EQ(t.Field(i).decimals, def.fields[i].decimals);
      EXPECT_EQ(t.Field(i).type, def.fields[i].type);
    }
  }
  // A second init finds everything in place.
  const TCliResult again = RunCli({"--base", base, "--json", "db", "init"});
  // A second init on a complete base must still succeed and report an empty tablesCreated list.
  ASSERT_EQ(again.exitCode, 0);
  EXPECT_TRUE(JsonOf(again)["tablesCreated"].toArray().isEmpty());
}

// The steps depend on their order. The first open is refused because there is no organisation, the
// second creates one from --org-name and --regnum, the third reopens it without rebuilding
// anything, and both list commands then see exactly that one organisation.
TEST(DbCli, OpenListAndTheFirstOrganisation) {
  QTemporaryDir tmp;
  const QString base = tmp.path() + "/db";
  // No organisation and none named: refused, nothing half made.
  TCliResult r = RunCli({"--base", base, "db", "open"});
  // Exit code 1 marks a refusal at run time, as opposed to exit code 2 for bad usage in the Errors
  // test.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("В базе данных нет ни одной организации")) << r.err.toStdString();

  r = RunCli({"--base", base, "--json", "db", "open", "--org-name", "ООО \"Ромашка\"", "--regnum", "087-001-012345"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject o = JsonOf(r);
  // The double quotes of the given name come back as single quotes, and the registration number is
  // appended in parentheses, dashes kept.
  EXPECT_EQ(o["organisation"].toString(), "ООО 'Ромашка' (087-001-012345)");
  EXPECT_TRUE(o["countersRefreshed"].toBool());
  // The counters file DBSet.dbf now exists; init alone did not create it.
  EXPECT_TRUE(QFile::exists(base + "/Org1/DBSet.dbf"));
  EXPECT_FALSE(o["version"].toString().isEmpty());

  // A clean second opening rebuilds nothing and creates nothing.
  r = RunCli({"--base", base, "--json", "db", "open"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  o = JsonOf(r);
  EXPECT_TRUE(o["tablesCreated"].toArray().isEmpty());
  EXPECT_TRUE(o["indexesBuilt"].toArray().isEmpty());
  EXPECT_EQ(o["indexFilesDropped"].toInt(), 0);
  // A clean reopen writes nothing at all to stderr.
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

  r = RunCli({"--base", base, "org", "list", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray orgs = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(orgs.size(), 1);
  // wdir ends in a backslash, and regNum is stored without dashes: "087-001-012345" becomes
  // "087001012345".
  EXPECT_EQ(orgs[0].toObject()["wdir"].toString(), "Org1\\");
  EXPECT_EQ(orgs[0].toObject()["regNum"].toString(), "087001012345");
  EXPECT_TRUE(orgs[0].toObject()["current"].toBool());
  r = RunCli({"--base", base, "org", "list"});
  // Without --json the current organisation is marked by a leading "* ".
  EXPECT_TRUE(r.out.contains("* Org1\\")) << r.out.toStdString();
}

// Each case gives the arguments, the expected exit code and a fragment that stderr must contain.
// Code 1 covers failures at run time: a base under /proc that cannot be created, and a base with
// no organisation list. Code 2 covers usage errors: an extra argument, and an option given without
// its value.
TEST(DbCli, Errors) {
  QTemporaryDir tmp;
  struct {
    QStringList args;
    int exitCode;
    const char* err;
  } cases[] = {
      {{"--base", "/proc/kvaris-none", "db", "open", "--org-name", "X"}, 1, "создать невозможно"},
      {{"--base", tmp.path() + "/empty", "org", "list"}, 1, "Нет списка организаций"},
      {{"--base", tmp.path(), "db", "init", "extra"}, 2, "Лишние аргументы"},
      {{"--base", tmp.path(), "db", "open", "--org-name"}, 2, "Не задано значение параметра --org-name"},
  };
  for (const auto& c : cases) {
    const TCliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.err))) << r.err.toStdString();
  }
}
