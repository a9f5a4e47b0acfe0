// The statement of payments (kind 0) is reached by its number like every
// other kind: formed, extracted and disbanded by `pack`; and `pack form
// --out` never replaces a file already there without the user's "Да".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/cli_runner.h"

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

QJsonArray Array(const TCliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).array(); }

class PackKindNumbersCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
    TCliResult r = Run({"person", "add", "--mode", "5", "--year", "2005", "--set", U("FAM=ИВАНОВ"), "--set",
                        U("NAME1=ИВАН"), "--set", "PFNUM=11223344595"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = Run({"dues", "set", "1", "--year", "2005", "--set", U("CATCODE=НР"), "--set", "INSURPART=1000.55"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = Run({"statement", "recalc", "--year", "2005"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
};

TEST_F(PackKindNumbersCli, StatementPacksAreFormedFoundAndDisbandedByKindZero) {
  // The window's check first: the statement needs its count of packs.
  TCliResult r = Run({"pack", "form", "--kind", "0", "--year", "2005", "--format", "text", "--no-forms"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(U("Поле \"Количество пачек с документами\" должно быть отлично от 0"))) << r.err.toStdString();
  r = Run({"statement", "form", "--year", "2005", "--packs", "2", "--format", "text"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QTemporaryDir out;
  r = Run({"--json", "pack", "form", "--kind", "0", "--year", "2005", "--format", "xml", "--no-forms", "--out",
           out.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray formed = Array(r);
  ASSERT_EQ(formed.size(), 1) << r.out.toStdString();
  EXPECT_EQ(formed[0].toObject()["number"].toInt(), 2);
  EXPECT_EQ(formed[0].toObject()["docType"].toString(), U("ВУПЛ"));
  EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(formed[0].toObject()["fileName"].toString())));

  QTemporaryDir back;
  for (int number : {1, 2}) {
    r = Run({"pack", "extract", QString::number(number), "--year", "2005", "--kind", "0", "--to", back.path()});
    EXPECT_EQ(r.exitCode, 0) << number << " " << r.err.toStdString();
  }
  r = Run({"--yes", "pack", "disband", "2", "--year", "2005", "--kind", "0"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray left = Array(Run({"--json", "pack", "list", "--year", "2005"}));
  ASSERT_EQ(left.size(), 1);
  EXPECT_EQ(left[0].toObject()["number"].toInt(), 1);
  // Another kind's number 1 is not the statement's.
  r = Run({"pack", "extract", "1", "--year", "2005", "--kind", "5", "--to", back.path()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(U("не найдена"))) << r.err.toStdString();
}

// A pack formed again under the same number writes a file of the same
// name: without an answer nothing is formed and the old file stays; "Нет"
// keeps the old file and says so; "Да" replaces it.
TEST_F(PackKindNumbersCli, FormOutAsksBeforeReplacingAFile) {
  QTemporaryDir out;
  TCliResult r = Run({"--json", "pack", "form", "--kind", "5", "--year", "2005", "--format", "text", "--no-forms",
                      "--out", out.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString name = Array(r)[0].toObject()["fileName"].toString();
  const QString path = QDir(out.path()).filePath(name);
  auto mark = [&] {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("OLD");
  };
  auto content = [&] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const struct {
    QStringList answer;
    int code;
    int packsAfter;
    bool replaced;
    const char* said;
  } cases[] = {
      {{}, 1, 0, false, "уже существует"},
      {{"--no"}, 1, 1, false, "не перезаписан"},
      {{"--yes"}, 0, 1, true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.join(' ').toStdString());
    ASSERT_EQ(Run({"--yes", "pack", "disband", "1", "--year", "2005", "--kind", "5"}).exitCode, 0);
    mark();
    QStringList args = c.answer;
    args << "pack" << "form" << "--kind" << "5" << "--year" << "2005" << "--format" << "text" << "--no-forms"
         << "--out" << out.path();
    r = Run(args);
    EXPECT_EQ(r.exitCode, c.code) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(U(c.said))) << r.err.toStdString();
    EXPECT_EQ(content() != "OLD", c.replaced);
    EXPECT_EQ(Array(Run({"--json", "pack", "list", "--year", "2005"})).size(), c.packsAfter);
    if (c.packsAfter == 0) {
      // Nothing stays behind: the same pack forms once the way is clear.
      ASSERT_EQ(Run({"--yes", "pack", "form", "--kind", "5", "--year", "2005", "--format", "text", "--no-forms"}).exitCode, 0);
    }
  }
}

}  // namespace
