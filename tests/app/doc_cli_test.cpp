// kvaris-cli doc show over a database made by kvaris-cli itself: the
// records of the current document as the text format writes them, and its
// printed form as PDF.
#include <gtest/gtest.h>

#include "support/qt_printers.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/cli_runner.h"

namespace {
// Builds a QString from a UTF-8 literal, so the Cyrillic text in these sources compares correctly.
QString U(const char* s) { return QString::fromUtf8(s); }

// Each test starts from the test base with one person added for mode 5 and year 2010. The person
// is given a surname, a first name, an insurance number, a postal index, a city and an insured
// part.
class DocCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
    // PFNUM is given as eleven plain digits. The tests look the person up both as "11223344595"
    // and as "112-233-445 95", and both lookups must succeed.
    const TCliResult add = Run({"--json", "person", "add", "--mode", "5", "--year", "2010", "--set", U("FAM=иванов"),
                                "--set", U("NAME1=иван"), "--set", "PFNUM=11223344595", "--set", "F_INDEX=170000",
                                "--set", U("F_CITY=тверь"), "--set", "INSURPART=1000.50"});
    ASSERT_EQ(add.exitCode, 0) << add.err.toStdString();
  }
};

TEST_F(DocCli, RecordsOfTheCurrentDocument) {
  // --records prints the records of the current document in the text format instead of the printed
  // form.
  const TCliResult r = Run({"doc", "show", "--person", "112-233-445 95", "--mode", "5", "--year", "2010", "--records"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
  EXPECT_TRUE(lines[2].startsWith(U("\"ПАЧК\",1,\"ОПИСЬ\",\"ОП61\","))) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(U(",2010,\"НР\",\"\",\"\",\"ИСХД\",\"\",0,0,0.00,0.00,1000.00,0.00,0.00,0,0")))
      << lines[2].toStdString();
  EXPECT_EQ(lines[3], U("\"ТИПД\",\"ИН42\",1"));
  // No period and nothing earlier: the short form.
  EXPECT_TRUE(lines[4].startsWith(U("\"ИН42\",1,\"112-233-445 95\",\"ИВАНОВ\",\"ИВАН\",\"\",2010,"
                                    "\",170000,,,ТВЕРЬ,,,,,\",1000.50,0.00,0.00,\"\",\"\",0,0,0,0,")))
      << lines[4].toStdString();
}

// Each case changes the working call in one way and expects it to fail. Usage errors give exit
// code 2: no --person, modes 9 and 8 with or without an order, an --order or a --quarter with mode
// 5, and the year 1990. Only the unknown person 999 gives exit code 1.
TEST_F(DocCli, RefusesWhatItCannotShow) {
  struct {
    QStringList args;
    int code;
  } cases[] = {
      {{"doc", "show", "--mode", "5", "--year", "2010"}, 2},
      {{"doc", "show", "--person", "1", "--mode", "9", "--year", "2010"}, 2},
      {{"doc", "show", "--person", "1", "--mode", "8", "--year", "2010"}, 2},
      {{"doc", "show", "--person", "1", "--mode", "8", "--year", "2010", "--order", "1", "--pdf", "x.pdf"}, 2},
      {{"doc", "show", "--person", "1", "--mode", "5", "--year", "2010", "--order", "1"}, 2},
      {{"doc", "show", "--person", "1", "--mode", "5", "--year", "2010", "--quarter", "2"}, 2},
      {{"doc", "show", "--person", "1", "--mode", "5", "--year", "1990"}, 2},
      {{"doc", "show", "--person", "999", "--mode", "5", "--year", "2010"}, 1},
  };
  // Only the exit code is checked, so each case must fail before any output matters.
  for (const auto& c : cases) EXPECT_EQ(Run(c.args).exitCode, c.code) << c.args.join(' ').toStdString();
}

// The documents of the other modes: their records as the packs write them.
TEST_F(DocCli, RecordsOfTheOlderAndTheAdditionalContributionKinds) {
  // Each case gives the mode, year and quarter options, the expected document type line, and the
  // start of the document line.
  struct {
    QStringList args;
    const char* typeLine;
    const char* documentStart;
  } cases[] = {
      {{"--mode", "4", "--year", "2000", "--quarter", "4"}, "\"ТИПД\",\"ИН20\",1",
       "\"ИН20\",1,\"\",\"112-233-445 95\",\"ИВАНОВ\",\"ИВАН\",\"\",4,2000,"},
      {{"--mode", "4", "--year", "2001"}, "\"ТИПД\",\"ИН30\",1",
       "\"ИН30\",1,\"\",\"112-233-445 95\",\"ИВАНОВ\",\"ИВАН\",\"\",0,2001,"},
      {{"--mode", "6", "--year", "2010"}, "\"ТИПД\",\"КОНВ\",1",
       "\"КОНВ\",1,\"ИСХД\",\"112-233-445 95\",\"ИВАНОВ\",\"ИВАН\",\"\",\"СТАНДАРТ\","},
      {{"--mode", "7", "--year", "2010"}, "\"ТИПД\",\"ДСВ1\",1",
       "\"ДСВ1\",1,\"\",\"\",\"112-233-445 95\",\"ИВАНОВ\",\"ИВАН\",\"\",\",170000,,,ТВЕРЬ,,,,,\""},
  };
  for (const auto& c : cases) {
    // The person is given as plain digits, and the case's options are appended after it.
    const TCliResult r = Run(QStringList{"doc", "show", "--person", "11223344595"} + c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // At least five lines are required, but only the type line and the start of the document line
    // are compared.
    ASSERT_GE(lines.size(), 5) << r.out.toStdString();
    EXPECT_EQ(lines[3].toStdString(), c.typeLine);
    EXPECT_TRUE(lines[4].startsWith(U(c.documentStart))) << lines[4].toStdString();
  }
}

// Writes the printed form to a PDF and checks that the JSON reports one sheet and an empty
// overflows array. Then, if pdftotext is available, it checks that the person's values appear in
// the extracted text.
TEST_F(DocCli, PrintedFormShowsThePersonsValues) {
  const QString pdf = dir.filePath("szv42.pdf");
  const TCliResult r =
      Run({"--json", "doc", "show", "--person", "11223344595", "--mode", "5", "--year", "2010", "--pdf", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject out = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(out["sheets"].toInt(), 1);
  EXPECT_TRUE(out["overflows"].isArray() && out["overflows"].toArray().isEmpty()) << r.out.toStdString();
  ASSERT_TRUE(QFile::exists(pdf));
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  // The test is skipped rather than failed without pdftotext; the PDF's existence has already been
  // checked.
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext is not installed";
  QProcess p;
  p.start(pdftotext, {"-layout", pdf, "-"});
  ASSERT_TRUE(p.waitForFinished());
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  // The insured part 1000.50 is printed as "1 000,50", and the year is printed with a space
  // between its digits.
  for (const char* expected : {"ИВАНОВ", "ИВАН", "1 000,50", "СЗВ-4-2", "2 0 1 0", "087-000-000001"})
    EXPECT_TRUE(text.contains(U(expected))) << expected << "\n" << text.toStdString();
}

}  // namespace
