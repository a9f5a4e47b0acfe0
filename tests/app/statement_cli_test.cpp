// kvaris-cli statement over a database made by kvaris-cli itself: the
// recalculation, the list, the statement as the window shows it and its
// ADV-11 records, with the window's messages and exit codes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/cli_runner.h"

namespace {
// Turns UTF-8 literals into QString, so the Cyrillic codes and messages compare equal to the CLI's
// output.
QString U(const char* s) { return QString::fromUtf8(s); }

class StatementCli : public TCliBaseTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenTestBase());
    // Three persons of category НР for 2005. Only the third has DOPCODE АВИА, so the recalculation
    // has to split them into two groups.
    const struct {
      const char* pfnum;
      QStringList dues;
    } persons[] = {
        {"11223344595", {"CATCODE=НР", "INSURPART=1000.55", "ACCUMPART=300.25"}},
        {"11223344696", {"CATCODE=НР", "INSURPART=2000.50", "ACCUMPART=100.30"}},
        {"11223344797", {"CATCODE=НР", "DOPCODE=АВИА", "INSURPART=10.10", "ADDTARIF=50.50"}},
    };
    // The running count 1, 2, 3 is passed as the person key to "dues set", so the test relies on
    // the persons being keyed from 1 in the order they are added.
    int id = 0;
    for (const auto& p : persons) {
      ++id;
      TCliResult r = Run({"person", "add", "--mode", "5", "--year", "2005", "--set", U("FAM=ИВАНОВ"), "--set",
                          U("NAME1=ИВАН"), "--set", QStringLiteral("PFNUM=") + p.pfnum});
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
      QStringList args{"dues", "set", QString::number(id), "--year", "2005"};
      for (const QString& d : p.dues) args << "--set" << d;
      r = Run(args);
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
  }
};

TEST_F(StatementCli, RecalculatesListsAndShowsLikeTheWindow) {
  // Recalculation reports its progress on stderr, and prints the groups as JSON on stdout.
  TCliResult r = Run({"--json", "statement", "recalc", "--year", "2005"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(U("Расчет ведомости")));
  const QJsonArray groups = QJsonDocument::fromJson(r.out.toUtf8()).object()["statements"].toArray();
  ASSERT_EQ(groups.size(), 2);
  const struct {
    const char *dop, *ins, *acc, *add;
    int men;
  } expected[] = {{"", "3001.05", "400.55", "0.00", 2}, {"АВИА", "10.10", "0.00", "50.50", 1}};
  for (int i = 0; i < 2; ++i) {
    const QJsonObject g = groups[i].toObject();
    EXPECT_EQ(g["catCode"].toString(), U("НР"));
    EXPECT_EQ(g["dopCode"].toString(), U(expected[i].dop));
    EXPECT_EQ(g["insPart"].toString(), U(expected[i].ins));
    EXPECT_EQ(g["accPart"].toString(), U(expected[i].acc));
    EXPECT_EQ(g["addTarif"].toString(), U(expected[i].add));
    EXPECT_EQ(g["menCount"].toInt(), expected[i].men);
  }

  r = Run({"--json", "statement", "list", "--year", "2005"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(QJsonDocument::fromJson(r.out.toUtf8()).array().size(), 2);

  // The window shows the end debt computed, in roubles by default.
  r = Run({"--json", "statement", "show", "--year", "2005"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject s = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(s["dateFill"].toString(), QStringLiteral("31.12.2005"));
  // The expected end debt equals the first group's sums rounded to whole roubles: 3001.05 goes
  // down to 3001.00, and 400.55 goes up to 401.00.
  EXPECT_EQ(s["endDebtTotal"].toObject()["insPart"].toString(), QStringLiteral("3001.00"));
  EXPECT_EQ(s["endDebtTotal"].toObject()["accPart"].toString(), QStringLiteral("401.00"));

  // "Далее" without a count of packs is refused with the window's message.
  r = Run({"statement", "form", "--year", "2005", "--format", "text"});
  // Without --packs the form step fails with exit code 1 and the window's message.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(U("Поле \"Количество пачек с документами\" должно быть отлично от 0"))) << r.err.toStdString();
  // With two packs the form is made, and its JSON gives the document type and a count of one
  // document.
  r = Run({"--json", "statement", "form", "--year", "2005", "--packs", "2", "--format", "text"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject pack = QJsonDocument::fromJson(r.out.toUtf8()).object();
  EXPECT_EQ(pack["docType"].toString(), U("ВУПЛ"));
  EXPECT_EQ(pack["documents"].toInt(), 1);

  r = Run({"statement", "show", "--year", "2005", "--records"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The ADV-11 record line of the first group carries the category НР, an empty DOPCODE and the
  // same rounded sums 3001.00 and 401.00 that show returned.
  EXPECT_TRUE(r.out.contains(U("\"ВУПЛ\",1,2005,\"31/12/2005\",2,2,\"НР\",\"\",\"Р\",3001.00,401.00,0.00,")))
      << r.out.toStdString();
}

TEST_F(StatementCli, RefusalsEndWithTheirCodes) {
  const struct {
    QStringList args;
    int code;
    const char* message;
  } cases[] = {
      {{"statement", "recalc", "--year", "2004"}, 1,
       "Не найдено записей с индивидуальными сведениями за указанный период"},
      {{"statement", "recalc", "--year", "2005", "--filtered"}, 1, "Фильтр не установлен или недоступен."},
      {{"statement", "show", "--year", "2005"}, 1, "Ведомость за 2005 год не найдена"},
      {{"statement", "list", "--year", "2001"}, 2, "Ведомость уплаты составляется за годы с 2002"},
      {{"statement", "show", "5", "--category", U("НР")}, 2, "Задайте ключ или --category, не оба"},
  };
  for (const auto& c : cases) {
    // Labels any failure with the command line of the case.
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const TCliResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_TRUE(r.err.contains(U(c.message))) << r.err.toStdString();
  }
}

}  // namespace
