// kvaris-cli pack unload and pack load over databases made by kvaris-cli.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/cli_runner.h"

namespace {
// Turns a UTF-8 literal, such as the Cyrillic values and expected messages, into a QString.
QString U(const char* s) { return QString::fromUtf8(s); }

// Database A gets two persons and two packs, text and then XML; database B stays empty and
// receives the loads.
class PackUnloadLoadCli : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* b : {"A", "B"}) {
      const TCliResult r = RunIn(b, {"db", "open", "--org-name", U("ТЕСТ"), "--regnum", "087-000-000001"});
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // The XML file names the employer's tax numbers; without them it does not read back.
    const TCliResult e = RunIn("A", {"--yes", "org", "edit", "--inn", "7701234567", "--kpp", "770101001", "--post-head",
                                       U("ДИРЕКТОР"), "--name-head", U("ИВАНОВ И.И."), "--buh-name", U("ПЕТРОВА П.П."), "--opfr-name", U("УПФР")});
    ASSERT_EQ(e.exitCode, 0) << e.err.toStdString();
    for (const char* fam : {"ИВАНОВ", "ПЕТРОВ"}) {
      const TCliResult r = RunIn("A", {"person", "add", "--mode", "1", "--year", "2010", "--set", U("FAM=") + U(fam),
                                       "--set", U("NAME1=иван"), "--set", U("SEX=М"), "--set", "BIRTHDAY=01.01.1970"});
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // --unloaded lets the XML pack take the same two persons again, so loading it later changes
    // those persons instead of adding them.
    for (const char* format : {"text", "xml"})
      ASSERT_EQ(RunIn("A", {"pack", "form", "--kind", "1", "--year", "2010", "--format", format, "--no-forms",
                            "--unloaded"})
                    .exitCode,
                0);
  }
  // Runs the CLI against the database in the named subfolder of the shared temporary folder.
  TCliResult RunIn(const QString& base, QStringList args) {
    args.prepend(dir.filePath(base));
    args.prepend("--base");
    return RunCli(args);
  }
  QJsonArray Json(const TCliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).array(); }

  // `out` is where unloaded files go; the overwrite test unloads into it twice.
  QTemporaryDir dir, out;
};

TEST_F(PackUnloadLoadCli, UnloadedFilesLoadIntoAnotherDatabaseAndASecondLoadAddsNoPersons) {
  // --all unloads both packs of 2010 and reports one entry per file written.
  const TCliResult u = RunIn("A", {"--json", "pack", "unload", "--all", "--year", "2010", "--to", out.path()});
  ASSERT_EQ(u.exitCode, 0) << u.err.toStdString();
  const QJsonArray files = Json(u);
  ASSERT_EQ(files.size(), 2);
  // Unloading marks every pack in A as saved.
  for (const auto& p : Json(RunIn("A", {"--json", "pack", "list"}))) EXPECT_TRUE(p.toObject()["saved"].toBool());

  QStringList args{"--json", "pack", "load"};
  // Both files are loaded in one call, in the order they were unloaded.
  for (const auto& f : files) args << f.toObject()["file"].toString();
  const TCliResult l = RunIn("B", args);
  ASSERT_EQ(l.exitCode, 0) << l.err.toStdString() << l.out.toStdString();
  const QJsonArray loaded = Json(l);
  ASSERT_EQ(loaded.size(), 2);
  // The text pack adds both persons; the XML pack, holding the same persons, adds none and changes
  // two.
  EXPECT_EQ(loaded[0].toObject()["personsAdded"].toInt(), 2);
  EXPECT_EQ(loaded[1].toObject()["personsAdded"].toInt(), 0);  // the same persons in the XML pack
  EXPECT_EQ(loaded[1].toObject()["personsChanged"].toInt(), 2);
  const QJsonArray packs = Json(RunIn("B", {"--json", "pack", "list"}));
  ASSERT_EQ(packs.size(), 2);
  // B now lists both packs as loaded.
  EXPECT_TRUE(packs[0].toObject()["loaded"].toBool());
  EXPECT_EQ(packs[0].toObject()["docType"].toString(), U("АНКТ"));
}

// The first unload writes the file, and the second finds it there: "--no" refuses with status 1
// and names the existing file, while "--yes" overwrites it.
TEST_F(PackUnloadLoadCli, ExistingFileIsOverwrittenOnlyOnYes) {
  ASSERT_EQ(RunIn("A", {"pack", "unload", "1", "--year", "2010", "--kind", "1", "--to", out.path()}).exitCode, 0);
  const TCliResult no = RunIn("A", {"--no", "pack", "unload", "1", "--year", "2010", "--kind", "1", "--to", out.path()});
  EXPECT_EQ(no.exitCode, 1);
  EXPECT_TRUE(no.err.contains(U("уже существует."))) << no.err.toStdString();
  EXPECT_EQ(RunIn("A", {"--yes", "pack", "unload", "1", "--year", "2010", "--kind", "1", "--to", out.path()}).exitCode, 0);
}

// Status 2 marks a malformed call; status 1 marks a well-formed call that cannot be carried out.
TEST_F(PackUnloadLoadCli, UsageAndRefusals) {
  struct {
    QStringList args;
    int code;
  } cases[] = {
      {{"pack", "unload", "1", "--year", "2010"}, 2},                               // no --to
      {{"pack", "unload", "--year", "2010", "--to", "x"}, 2},                       // no number
      {{"pack", "unload", "7", "--year", "2010", "--to", "x"}, 1},                  // no such pack
      {{"pack", "load"}, 2},                                                       // no file
      {{"pack", "load", "/nonexistent/pack.001"}, 1},                             // unreadable
  };
  for (const auto& c : cases) EXPECT_EQ(RunIn("A", c.args).exitCode, c.code) << c.args.join(' ').toStdString();
}

}  // namespace
