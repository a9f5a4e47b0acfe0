// kvaris-cli pack form, list, extract and disband over a database made by
// kvaris-cli itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/cli_runner.h"

namespace {
// Turns a UTF-8 literal, such as the Cyrillic field values, surnames and expected messages, into a
// QString so it can be joined with other strings and searched for in the CLI's output.
QString U(const char* s) { return QString::fromUtf8(s); }

// Each test gets a fresh database in its own temporary folder, holding three mode-1 persons for
// 2010; later tests rely on that count of three documents.
class PackFormCli : public ::testing::Test {
protected:
  // The ASSERTs stop the test at the first failed step, because every later check assumes the
  // database and all three persons exist.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    base = dir.filePath("Base");
    // Creates the database at the fixture's path; the org name and regnum are the only details
    // these tests need.
    ASSERT_EQ(Run({"db", "open", "--org-name", U("ТЕСТ"), "--regnum", "087-000-000001"}).exitCode, 0);
    // The surnames are in alphabetical order, which the PDF test relies on when it checks the
    // questionnaires' page order.
    for (const char* fam : {"ИВАНОВ", "ПЕТРОВ", "СИДОРОВ"}) {
      const TCliResult r = Run({"person", "add", "--mode", "1", "--year", "2010", "--set", U("FAM=") + U(fam), "--set",
                                U("NAME1=иван"), "--set", U("SEX=М"), "--set", "BIRTHDAY=01.01.1970"});
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
  }
  // Puts "--base <path>" in front of the arguments so every call works on this test's database;
  // the list is taken by value, so the caller's list is left unchanged.
  TCliResult Run(QStringList args) {
    args.prepend(base);
    args.prepend("--base");
    return RunCli(args);
  }
  // Reads stdout as a JSON array; output that is not JSON, or not an array, gives an empty array,
  // so the size checks fail instead of crashing.
  QJsonArray Json(const TCliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).array(); }

  // Removed with its contents when the test ends, taking the database at `base` with it.
  QTemporaryDir dir;
  QString base;
};

// Forms a text pack and then an XML pack of the same persons, and checks that extracting each one
// gives back its file byte for byte.
TEST_F(PackFormCli, FormedFilesAreStoredExactlyAndNumberedOn) {
  QTemporaryDir out, back;
  // Numbering goes on across formats within one kind and year: the text pack is 1 with the ".001"
  // suffix, the XML pack is 2 with ".XML".
  struct TCase {
    const char* format;
    int number;
    const char* suffix;
  } cases[] = {{"text", 1, ".001"}, {"xml", 2, ".XML"}};
  for (const TCase& c : cases) {
    // --unloaded lets the second round take the three persons again even though pack 1 already
    // holds them; without it a second form finds nothing new, as the next test shows.
    const TCliResult r = Run({"--json", "pack", "form", "--kind", "1", "--year", "2010", "--format", c.format,
                              "--no-forms", "--unloaded", "--out", out.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray packs = Json(r);
    ASSERT_EQ(packs.size(), 1) << r.out.toStdString();
    const QJsonObject p = packs[0].toObject();
    EXPECT_EQ(p["number"].toInt(), c.number);
    EXPECT_EQ(p["documents"].toInt(), 3);
    const QString name = p["fileName"].toString();
    EXPECT_TRUE(name.endsWith(c.suffix)) << name.toStdString();

    // Extracts the stored copy by pack number into a second folder under the same file name.
    const TCliResult x = Run({"pack", "extract", QString::number(c.number), "--year", "2010", "--kind", "1", "--to",
                              back.path()});
    ASSERT_EQ(x.exitCode, 0) << x.err.toStdString();
    QFile a(QDir(out.path()).filePath(name)), b(QDir(back.path()).filePath(name));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // Equal bytes show that the database keeps the formed file exactly as it was written.
    EXPECT_EQ(a.readAll(), b.readAll());
  }
  // Both packs are listed for 2010; the first is the questionnaire pack "АНКТ".
  const QJsonArray list = Json(Run({"--json", "pack", "list", "--year", "2010"}));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].toObject()["docType"].toString(), U("АНКТ"));
}

TEST_F(PackFormCli, UnloadedPersonsWaitUntilTheirPackIsDisbanded) {
  // The first form puts all three persons into pack 1.
  ASSERT_EQ(Run({"pack", "form", "--kind", "1", "--year", "2010", "--no-forms"}).exitCode, 0);
  // Nothing new: no pack, no row.
  EXPECT_EQ(Run({"pack", "form", "--kind", "1", "--year", "2010", "--no-forms"}).exitCode, 0);
  // The second form exits 0, yet the list still holds only one pack.
  EXPECT_EQ(Json(Run({"--json", "pack", "list"})).size(), 1);

  // "--no" answers the disband question negatively: exit status 1, and the pack stays.
  EXPECT_EQ(Run({"--no", "pack", "disband", "1", "--year", "2010", "--kind", "1"}).exitCode, 1);
  EXPECT_EQ(Json(Run({"--json", "pack", "list"})).size(), 1);
  // After "--yes" the pack is gone and its persons are free again.
  ASSERT_EQ(Run({"--yes", "pack", "disband", "1", "--year", "2010", "--kind", "1"}).exitCode, 0);
  EXPECT_EQ(Json(Run({"--json", "pack", "list"})).size(), 0);

  // With no pack left, forming again reuses number 1 and takes all three persons back.
  const TCliResult again = Run({"--json", "pack", "form", "--kind", "1", "--year", "2010", "--no-forms"});
  ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
  ASSERT_EQ(Json(again).size(), 1);
  EXPECT_EQ(Json(again)[0].toObject()["number"].toInt(), 1);
  EXPECT_EQ(Json(again)[0].toObject()["documents"].toInt(), 3);
}

// Exit status 2 is a usage error: no --kind, unknown kind 9, format pdf, --start 0, or extract
// without --to. Exit status 1 is a refusal: pack 5 does not exist.
TEST_F(PackFormCli, WrongRequestsAreRefused) {
  struct TCase {
    QStringList args;
    int code;
  } cases[] = {
      {{"pack", "form", "--year", "2010"}, 2},
      {{"pack", "form", "--kind", "9", "--year", "2010"}, 2},
      {{"pack", "form", "--kind", "1", "--year", "2010", "--format", "pdf"}, 2},
      {{"pack", "form", "--kind", "1", "--year", "2010", "--start", "0"}, 2},
      {{"pack", "extract", "5", "--year", "2010", "--kind", "1", "--to", "."}, 1},
      {{"pack", "extract", "5", "--year", "2010", "--kind", "1"}, 2},
  };
  // The joined arguments name the failing case in the message.
  for (const TCase& c : cases) EXPECT_EQ(Run(c.args).exitCode, c.code) << c.args.join(' ').toStdString();
}

// The PDF holds every pack's inventory first, the list after it (the
// default list position) and the forms of the documents.
TEST_F(PackFormCli, PdfHoldsEachPacksInventoryListAndForms) {
  const QString pdf = dir.filePath("packs.pdf");
  // Without --no-forms, the forms go into the PDF along with the inventory and the list.
  const TCliResult r = Run({"--json", "pack", "form", "--kind", "1", "--year", "2010", "--format", "text", "--pdf", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_EQ(Json(r).size(), 1);
  EXPECT_EQ(Json(r)[0].toObject()["sheets"].toInt(), 3);
  ASSERT_TRUE(QFile::exists(pdf));
  // pdftotext is optional, so the test skips only after the PDF's existence has already been
  // checked.
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  QStringList pages;
  // Page 6 is read too; empty text there is how the test checks that the PDF has exactly five
  // pages.
  for (int page = 1; page <= 6; ++page) {
    QProcess p;
    p.start(pdftotext, {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    pages << QString::fromUtf8(p.readAllStandardOutput());
  }
  // Page 1 is the inventory and page 2 is the list of insured persons, which names all three.
  EXPECT_TRUE(pages[0].contains(U("ОПИСЬ"))) << pages[0].toStdString();
  EXPECT_TRUE(pages[1].contains(U("СПИСОК ЗАСТРАХОВАННЫХ ЛИЦ"))) << pages[1].toStdString();
  for (const char* fam : {"ИВАНОВ", "ПЕТРОВ", "СИДОРОВ"}) EXPECT_TRUE(pages[1].contains(U(fam))) << fam;
  // Then the three questionnaires, in the list's order (by name).
  EXPECT_TRUE(pages[2].contains(U("ИВАНОВ")));
  EXPECT_TRUE(pages[3].contains(U("ПЕТРОВ")));
  EXPECT_TRUE(pages[4].contains(U("СИДОРОВ")));
  EXPECT_TRUE(pages[5].trimmed().isEmpty()) << "five pages in all";
}

// Reforms pack 1, keeping its number and document count, and checks the question that comes before
// a file is replaced.
TEST_F(PackFormCli, ReformingKeepsTheNumberAndRewritesTheFile) {
  QTemporaryDir out;
  ASSERT_EQ(Run({"pack", "form", "--kind", "1", "--year", "2010", "--no-forms", "--format", "text"}).exitCode, 0);
  // Without an answer nothing happens.
  EXPECT_EQ(Run({"--no", "pack", "reform", "1", "--year", "2010", "--kind", "1"}).exitCode, 1);
  // --hard with --out writes the reformed file into the folder; "--yes" answers the reform
  // question.
  const TCliResult r = Run({"--yes", "--json", "pack", "reform", "1", "--year", "2010", "--kind", "1", "--hard",
                            "--out", out.path()});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_EQ(Json(r).size(), 1);
  EXPECT_EQ(Json(r)[0].toObject()["number"].toInt(), 1);
  EXPECT_EQ(Json(r)[0].toObject()["documents"].toInt(), 3);
  const QJsonArray list = Json(Run({"--json", "pack", "list"}));
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].toObject()["documents"].toInt(), 3);
  // The file name comes from the pack list, so the file written must match the pack's recorded
  // name.
  EXPECT_TRUE(QFile::exists(QDir(out.path()).filePath(list[0].toObject()["fileName"].toString())));
  // A pack that does not exist is refused with status 1 even with "--yes".
  EXPECT_EQ(Run({"--yes", "pack", "reform", "7", "--year", "2010", "--kind", "1"}).exitCode, 1);
  // Into the same folder again: the file there is replaced only after the
  // question, as forming asks.
  const TCliResult again = Run({"--yes", "pack", "reform", "1", "--year", "2010", "--kind", "1", "--hard", "--out", out.path()});
  // The second reform finds its own file in the folder: it still succeeds, and stderr carries the
  // overwrite question, with its CRLF line break.
  EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
  EXPECT_TRUE(again.err.contains(U("уже существует.\r\nПерезаписать ?"))) << again.err.toStdString();
}

// The register of additional contributions is formed for one payment
// order, with the window's refusals and question.
class RegisterFormCli : public PackFormCli {
protected:
  // Adds payment order 123 and a mode-8 person for 2009, then pays 100.10 plus 50.20 under that
  // order, so that a kind-8 register has one document.
  void SetUp() override {
    PackFormCli::SetUp();
    ASSERT_EQ(Run({"payorder", "add", "--number", "123", "--date", "01.04.2009", "--sum", "150.30"}).exitCode, 0);
    const TCliResult add = Run({"person", "add", "--mode", "8", "--year", "2009", "--set", U("FAM=антонов"), "--set",
                                U("NAME1=антон"), "--set", "PFNUM=11223344595"});
    ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
    const QJsonArray orders = Json(Run({"--json", "payorder", "list"}));
    ASSERT_EQ(orders.size(), 1);
    // The order's UniqNum, read back from the list, is the key the commands take; the PayNum 123
    // is not.
    key = QString::number(orders[0].toObject()["UniqNum"].toInteger());
    const TCliResult pay = Run({"payorder", "pay", "11223344595", "--year", "2009", "--order", key, "--sum", "100.10",
                                "--sum-org", "50.20"});
    ASSERT_EQ(pay.exitCode, 0) << pay.err.toStdString();
  }
  // Builds the kind-8 form command; a null QString leaves out --pay-order entirely, while any
  // other value, even "999", is passed on.
  QStringList Form(const QString& order) {
    QStringList args{"--json", "pack", "form", "--kind", "8", "--year", "2009", "--no-forms"};
    if (!order.isNull()) args << "--pay-order" << order;
    return args;
  }
  QString key;
};

// Both a missing order and an unknown key "999" give status 1 with the same message. A non-numeric
// or negative value, or --pay-order used with kind 1, is a usage error (status 2) naming the
// option.
TEST_F(RegisterFormCli, OrderIsRequiredKnownAndAskedAboutWhenItHasAPack) {
  const QString noOrder = U("Не указано платежное поручение по которому нужно формировать реестр!");
  struct TCase {
    QStringList args;
    int code;
    QString error;
  } refused[] = {
      {Form(QString()), 1, noOrder},
      {Form("999"), 1, noOrder},
      {Form("abc"), 2, "--pay-order"},
      {Form("-3"), 2, "--pay-order"},
      {{"pack", "form", "--kind", "1", "--year", "2010", "--pay-order", "1"}, 2, "--pay-order"},
  };
  for (const TCase& c : refused) {
    const TCliResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains(c.error)) << r.err.toStdString();
  }
  // None of the refused requests left a pack behind.
  EXPECT_EQ(Json(Run({"--json", "pack", "list"})).size(), 0);

  const TCliResult r = Run(Form(key));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  ASSERT_EQ(Json(r).size(), 1);
  // The register is a "ДСВ3" pack of one document, written as XML.
  EXPECT_EQ(Json(r)[0].toObject()["docType"].toString(), U("ДСВ3"));
  EXPECT_EQ(Json(r)[0].toObject()["documents"].toInt(), 1);
  EXPECT_TRUE(Json(r)[0].toObject()["fileName"].toString().endsWith(".XML"));
  const QJsonArray list = Json(Run({"--json", "pack", "list"}));
  ASSERT_EQ(list.size(), 1);
  // The pack list records the order key the register was formed for.
  EXPECT_EQ(QString::number(list[0].toObject()["payOrder"].toInteger()), key);

  // A second register of the same order: the question, answered either way.
  QStringList again = Form(key);
  // --unloaded takes the person again although the first register already holds them; that is what
  // raises the question about the order already having a pack.
  again << "--unloaded";
  // "--no" refuses with status 1 and adds no pack; "--yes" forms a second one.
  EXPECT_EQ(Run(QStringList{"--no"} + again).exitCode, 1);
  EXPECT_EQ(Json(Run({"--json", "pack", "list"})).size(), 1);
  const TCliResult yes = Run(QStringList{"--yes"} + again);
  ASSERT_EQ(yes.exitCode, 0) << yes.err.toStdString();
  EXPECT_EQ(Json(Run({"--json", "pack", "list"})).size(), 2);
}

}  // namespace
