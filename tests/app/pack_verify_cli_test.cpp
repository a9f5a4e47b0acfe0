// kvaris-cli pack verify: a good pack passes with exit status 0, a pack
// with a bad check digit fails with 1 and names the document, a call
// without a file is a usage error (2); the report and --json say the same.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "codes/work_modes.h"
#include "documents/doc_fixture.h"
#include "packs/pack_forming.h"
#include "support/cli_runner.h"

namespace {

// A text pack of SZV-4 for two persons, formed into a folder.
QString FormPack(TDocFixture& f, const QString& folder) {
  f.SetYear(2004);
  for (const char* pf : {"11223344595", "12345678964"}) {
    const qint64 p = f.AddPerson({{"FAM", U("ИВАНОВ")}, {"NAME1", U("ИВАН")}, {"PFNUM", pf}});
    f.AddYearRow("Dbf_PersDue", p, {{"CATCODE", U("НР")}, {"INSURPART", 100.5}, {"INFOTYPE", 1}});
    f.AddStage(p, {{"PER_BEGIN", QDate(2004, 1, 1)}, {"PER_END", QDate(2004, 12, 31)}});
  }
  TFormingOptions o;
  o.mode = Codes::kModeSZV4;
  o.year = 2004;
  o.date = QDate(2005, 2, 15);
  o.countForms = false;
  o.keepFolder = folder;
  const TFormingResult r = TPackForming(f.Box()).Run(o);
  EXPECT_EQ(r.packs.size(), 1);
  return r.packs.isEmpty() ? QString() : QDir(folder).filePath(r.packs[0].fileName);
}

TEST(PackVerifyCli, GoodPackPassesAndABadCheckDigitFails) {
  TDocFixture f;
  QTemporaryDir dir;
  const QString good = FormPack(f, dir.path());
  ASSERT_FALSE(good.isEmpty());

  TCliResult r = RunCli({"pack", "verify", good, "--no-base", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString() << r.out.toStdString();
  QJsonArray all = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(all.size(), 1);
  EXPECT_EQ(all[0].toObject()["documents"].toInt(), 2);
  EXPECT_EQ(all[0].toObject()["errors"].toInt(), 0);
  EXPECT_EQ(all[0].toObject()["kind"].toString(), U("ИН42"));

  // The second person's check digits spoilt, in a copy beside the good one.
  QFile in(good);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  ASSERT_TRUE(bytes.contains("123-456-789 64"));
  bytes.replace("123-456-789 64", "123-456-789 65");
  const QString bad = QDir(dir.path()).filePath("bad");
  QDir().mkpath(bad);
  const QString badPack = QDir(bad).filePath(QFileInfo(good).fileName());
  QFile out(badPack);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();

  r = RunCli({"pack", "verify", good, badPack, "--no-base", "--json"});
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  all = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(all.size(), 2);
  EXPECT_EQ(all[0].toObject()["errors"].toInt(), 0);
  const QJsonArray findings = all[1].toObject()["findings"].toArray();
  ASSERT_EQ(findings.size(), 1) << r.out.toStdString();
  const QJsonObject finding = findings[0].toObject();
  EXPECT_EQ(finding["grade"].toString(), "error");
  EXPECT_EQ(finding["document"].toInt(), 2);
  EXPECT_EQ(finding["insNum"].toString(), "12345678965");
  EXPECT_TRUE(finding["text"].toString().contains(U("Неверные контрольные цифры страхового номера"))) << r.out.toStdString();

  // The text report groups the finding under its person, as the fund's checker does.
  r = RunCli({"pack", "verify", badPack, "--no-base"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.contains(U("ФИО: ИВАНОВ ИВАН # 12345678965 № 2\nОшибка: Неверные контрольные цифры"))) << r.out.toStdString();

  EXPECT_EQ(RunCli({"pack", "verify", "--no-base"}).exitCode, 2);
  r = RunCli({"pack", "verify", QDir(dir.path()).filePath("none.001"), "--no-base"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.contains(U("Не удалось открыть файл"))) << r.out.toStdString();
}

}  // namespace
