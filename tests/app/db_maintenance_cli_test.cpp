// kvaris-cli db fix|reindex|pack|archive|restore on a real database, as a
// script of an accountant would run them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "platform/zip_archive.h"
#include "support/cli_runner.h"

namespace {

QJsonObject JsonOf(const TCliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

class DbMaintenanceCli : public ::testing::Test {
protected:
  void SetUp() override {
    base = tmp.path() + "/db";
    const TCliResult r = RunCli({"--base", base, "db", "open", "--org-name", "ООО Ромашка", "--regnum", "087-001-012345"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Two persons of one key and one without, as a crash leaves them.
    Dbf::TDbfTable t;
    t.Open(base + "/Org1/PersInf.dbf");
    for (int key : {7, 7, 0}) {
      t.Append();
      t.SetNumber("UNIQNUM", key);
      t.SetString("FAM", "ИВАНОВ");
      t.SetString("FLAT", "кв.5");
      t.Post();
    }
  }
  // The settings' archive folder, as the settings window stores it.
  void SetBackupFolder(const QString& folder) {
    QFile ini(base + "/KVARIS.INI");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    QByteArray text = ini.readAll();
    ini.close();
    const QByteArray stored = QString(QDir(folder).absolutePath() + '/').replace('/', '\\').toLocal8Bit();
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines)
      if (line.startsWith("BackupPath=")) line = "BackupPath=" + stored + (line.endsWith('\r') ? "\r" : "");
    text = lines.join('\n');
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
  }
  QTemporaryDir tmp;
  QString base;
};

TEST_F(DbMaintenanceCli, FixRepairsAndReportsEveryOption) {
  TCliResult r = RunCli({"--base", base, "--json", "db", "fix"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QJsonObject o = JsonOf(r);
  EXPECT_TRUE(o["notDone"].toArray().isEmpty()) << r.out.toStdString();
  const QJsonObject persons = o["tables"].toArray()[0].toObject();
  EXPECT_EQ(persons["file"].toString(), "PersInf.dbf");
  EXPECT_EQ(persons["newKeys"].toInt(), 2);
  EXPECT_EQ(o["addressesCorrected"].toInt(), 3);
  EXPECT_GE(o["marked"].toArray().size(), 3);
  EXPECT_TRUE(r.err.contains("Автокорректировка БД успешно завершена !")) << r.err.toStdString();

  // Again: nothing left to repair.
  r = RunCli({"--base", base, "--json", "db", "fix", "--off", "CB_HighLightChanged"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  o = JsonOf(r);
  EXPECT_EQ(o["tables"].toArray()[0].toObject()["newKeys"].toInt(), 0);
  EXPECT_EQ(o["addressesCorrected"].toInt(), 0);
  EXPECT_EQ(o["completenessChanged"].toInt(), 0);
  EXPECT_EQ(o["preRegistrationCorrected"].toInt(), 0);

  // The readable report: no table changed; without the highlight option
  // the marks of the first run stay.
  r = RunCli({"--base", base, "db", "fix", "--only", "CB_CheckDBStruct"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_FALSE(r.out.contains("PersInf.dbf")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("Подсвечено работников: 3")) << r.out.toStdString();

  r = RunCli({"--base", base, "db", "fix", "--only", "CB_Nothing"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains("Неизвестный параметр автокорректировки: CB_NOTHING")) << r.err.toStdString();
}

TEST_F(DbMaintenanceCli, ReindexPackArchiveAndRestore) {
  TCliResult r = RunCli({"--base", base, "--json", "db", "reindex"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(JsonOf(r)["ok"].toBool());
  EXPECT_TRUE(r.err.contains("Переиндексация успешно завершена")) << r.err.toStdString();
  r = RunCli({"--base", base, "db", "pack"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

  const QString archives = tmp.path() + "/arc";
  r = RunCli({"--base", base, "--json", "--yes", "db", "archive", "--dir", archives});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString zip = JsonOf(r)["archive"].toString();
  ASSERT_TRUE(QFile::exists(zip)) << zip.toStdString();

  // A person removed after the archive comes back with the restore.
  {
    Dbf::TDbfTable t;
    t.Open(base + "/Org1/PersInf.dbf");
    t.First();
    t.Delete();
  }
  r = RunCli({"--base", base, "db", "pack"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The tables a restore replaces are archived first, into the archive
  // folder of the settings: one of this test's own, not the program's.
  const QString backup = tmp.path() + "/backup";
  SetBackupFolder(backup);
  r = RunCli({"--base", base, "--yes", "db", "restore", zip});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("Информация была успешно восстановлена из архива")) << r.err.toStdString();
  Dbf::TDbfTable t;
  t.Open(base + "/Org1/PersInf.dbf", Dbf::TOpenMode::Shared, true);
  EXPECT_EQ(t.VisibleCount(), 3u);
  const QStringList saved = QDir(backup + "/Org1").entryList({"*.zip"}, QDir::Files);
  ASSERT_EQ(saved.size(), 1) << saved.join(' ').toStdString();
  TZipReader replaced;
  replaced.Open(backup + "/Org1/" + saved.front());
  QStringList names;
  for (const auto& e : replaced.Entries()) names << e.name;
  EXPECT_TRUE(names.contains("Org1/PersInf.dbf", Qt::CaseInsensitive)) << names.join(' ').toStdString();

  // Refused without the answers, and for what is no archive.
  r = RunCli({"--base", base, "--no", "db", "restore", zip});
  EXPECT_EQ(r.exitCode, 1);
  QFile bad(tmp.path() + "/bad.zip");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("no archive");
  bad.close();
  r = RunCli({"--base", base, "--yes", "db", "restore", bad.fileName()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("Невозможно восстановить информацию из архива")) << r.err.toStdString();
}

}  // namespace
