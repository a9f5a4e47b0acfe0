// kvaris-cli pack check with checkers of our own standing in for the fund's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/ini_file.h"
#include "support/cli_runner.h"

namespace {
// Turns a UTF-8 literal into a QString for the argument lists below.
QString U(const char* s) { return QString::fromUtf8(s); }

class PackCheckCli : public ::testing::Test {
protected:
  // Builds a database with one organisation whose card is filled in and one person. It then forms
  // two packs of kind 1 for 2010, text first and then XML, so pack 1 is the text pack and pack 2
  // the XML pack the tests check. Every step must exit 0, or the test stops.
  void SetUp() override {
    base = dir.filePath("Base");
    ASSERT_EQ(Run({"db", "open", "--org-name", U("ТЕСТ"), "--regnum", "087-000-000001"}).exitCode, 0);
    ASSERT_EQ(Run({"--yes", "org", "edit", "--inn", "7701234567", "--kpp", "770101001", "--post-head", U("ДИРЕКТОР"),
                   "--name-head", U("ИВАНОВ И.И."), "--buh-name", U("ПЕТРОВА П.П."), "--opfr-name", U("УПФР")})
                  .exitCode,
              0);
    ASSERT_EQ(Run({"person", "add", "--mode", "1", "--year", "2010", "--set", U("FAM=ИВАНОВ"), "--set", U("NAME1=ИВАН"),
                   "--set", U("SEX=М"), "--set", "BIRTHDAY=01.01.1970"})
                  .exitCode,
              0);
    for (const char* format : {"text", "xml"})
      ASSERT_EQ(Run({"pack", "form", "--kind", "1", "--year", "2010", "--format", format, "--no-forms", "--unloaded"})
                    .exitCode,
                0);
    // The checkers in folders whose names hold blanks and quotes.
    const QString psn = dir.filePath(U("check psn 'x'"));
    const QString xml = dir.filePath(U("check \"xml\""));
    QDir().mkpath(psn);
    QDir().mkpath(xml);
    checker = QDir(psn).filePath("checker");
    // KV_FAKE_CHECKPSN and KV_FAKE_CHECKXML_DIR are paths fixed when the tests are built. The
    // checkers are copied into the quoted folders, so the CLI must pass paths containing blanks
    // and quotes correctly.
    ASSERT_TRUE(QFile::copy(KV_FAKE_CHECKPSN, checker));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KV_FAKE_CHECKXML_DIR "/cpsnXML.dll"), QDir(xml).filePath("cpsnXML.dll")));
    // CheckXML.exe is created as an empty file. The XML test below still succeeds through the
    // library copied beside it.
    QFile exe(QDir(xml).filePath("CheckXML.exe"));
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    // The options point the program at both checkers and at a temporary folder whose name holds an
    // ampersand. The folder is created before saving, so it exists when a check runs.
    TIniFile ini(QDir(base).filePath("KVARIS.INI"));
    ini.WriteBool("Options", "UseCheckPSN", true);
    ini.WriteString("Options", "CheckPSNFile", checker);
    ini.WriteBool("Options", "UseCheckXML", true);
    ini.WriteString("Options", "CheckXMLFile", QDir(xml).filePath("CheckXML.exe"));
    ini.WriteString("Path", "TempPath", dir.filePath(U("temp & files")));
    QDir().mkpath(dir.filePath(U("temp & files")));
    ini.Save();
  }
  // Only CheckPSNOpt changes, and each text-pack test sets it before checking, because the copied
  // checker's outcome follows it. E3 gives a checker exit code of 3 with three report rows; E13
  // gives a refused run.
  void SetOptions(const QString& options) {
    TIniFile ini(QDir(base).filePath("KVARIS.INI"));
    ini.WriteString("Options", "CheckPSNOpt", options);
    ini.Save();
  }
  // Prepending base and then --base leaves "--base <base>" in front of the caller's arguments.
  TCliResult Run(QStringList args) {
    args.prepend(base);
    args.prepend("--base");
    return RunCli(args);
  }

  QTemporaryDir dir;
  QString base, checker;
};

TEST_F(PackCheckCli, TextPackReportIsPrintedAndBecomesTheLastOne) {
  SetOptions("E3");
  const TCliResult r = Run({"--json", "pack", "check", "1", "--year", "2010", "--kind", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
  // The CLI itself exits 0; the checker's own exit code, 3, is reported inside the JSON.
  EXPECT_EQ(o["exitCode"].toInt(), 3);
  const QJsonArray rows = o["rows"].toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1].toObject()["pfNum"].toString(), U("112-233-445 95"));
  TIniFile ini(QDir(base).filePath("KVARIS.INI"));
  // The report path printed in JSON must also be saved as LastLogName in the INI.
  EXPECT_EQ(ini.ReadString("Options", "LastLogName"), o["report"].toString());
}

TEST_F(PackCheckCli, AnErrorCodeIsReportedAndRefused) {
  SetOptions("E13");
  const TCliResult r = Run({"pack", "check", "1", "--year", "2010", "--kind", "1"});
  // A checker result that the CLI maps to an error makes the run itself exit 1, with the
  // format-version message on stderr.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(U("Неизвестная версия формата"))) << r.err.toStdString();
}

TEST_F(PackCheckCli, XmlPackGoesToTheLibraryAndItsHtmlReportIsPrinted) {
  const TCliResult r = Run({"pack", "check", "2", "--year", "2010", "--kind", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The XML pack's report is HTML and is printed to stdout. It must mention the checked .XML file.
  EXPECT_TRUE(r.out.contains("<h1>Protocol</h1>")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(".XML")) << r.out.toStdString();
}

}  // namespace
