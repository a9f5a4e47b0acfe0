// kvaris-cli kladr find and kladr index over a small classifier.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/cli_runner.h"
#include "support/kladr_fixture.h"
#include "support/qt_printers.h"

namespace {

// Writes the small classifier into its own temporary folder for each test.
class KladrCli : public ::testing::Test {
protected:
  void SetUp() override { WriteKladrFixture(tmp.path()); }
  // Inserts --kladr and the folder after the command and the subcommand, then prepends --json. The
  // args therefore need at least two words. For example, {"kladr","find","тв"} runs as
  // {"--json","kladr","find","--kladr",tmp,"тв"}.
  TCliResult Run(QStringList args) {
    args.insert(2, "--kladr");
    args.insert(3, tmp.path());
    return RunCli(QStringList{"--json"} + args);
  }
  // Collects the "code" of each element of a JSON array, in the order returned. Output that is not
  // an array gives an empty list.
  QStringList Codes(const TCliResult& r) {
    QStringList codes;
    for (const auto& v : QJsonDocument::fromJson(r.out.toUtf8()).array()) codes << v.toObject()["code"].toString();
    return codes;
  }
  QTemporaryDir tmp;
};

}  // namespace

// Each case gives its arguments and the exact codes expected, in the order returned. The search
// text, level, parent and postal index narrow the result, alone or together.
TEST_F(KladrCli, FindByLevelParentAndIndex) {
  struct {
    QStringList args;
    QStringList codes;
  } cases[] = {
      {{"kladr", "find", "тв"}, {"6900000000000", "6900000100000"}},
      {{"kladr", "find", "--level", "2", "кал"}, {"6900100000000", "6900200000000"}},
      {{"kladr", "find", "--level", "улица", "--parent", "6900000100000", "ЛЕН"},
       {"69000001000000100", "69000001000000200"}},
      {{"kladr", "find", "--parent", "77000000000", "л"}, {"77000000000000100"}},
      {{"kladr", "find", "--index", "170001"}, {"69000001000000100", "69000001000000400"}},
      {{"kladr", "find", "--index", "170001", "сов"}, {"69000001000000400"}},
      // Typed text is data, not a condition.
      {{"kladr", "find", "--level", "5", "\" .OR. .T. .OR. \""}, {}},
      {{"kladr", "find", "--level", "5", "Ленина\" .OR."}, {"69000001000000200"}},
      {{"kladr", "find", "--level", "5", "(Скоб"}, {"69000001000000300"}},
  };
  // An ASSERT per case, so a failing exit code stops the test before its codes are compared.
  for (const auto& c : cases) {
    const TCliResult r = Run(c.args);
    ASSERT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
    EXPECT_EQ(Codes(r), c.codes) << c.args.join(' ').toStdString();
  }
  // The first street found under Tver city carries its full chain of names and its postal index.
  const TCliResult r = Run({"kladr", "find", "--level", "5", "--parent", "6900000100000", "ленина"});
  const QJsonObject first = QJsonDocument::fromJson(r.out.toUtf8()).array()[0].toObject();
  EXPECT_EQ(first["chain"].toString(), "Тверская обл, Тверь г, Ленина ул");
  EXPECT_EQ(first["index"].toString(), "170001");
}

// The street's index list has three entries. The third entry is 170010 with the house range
// "Ленина 1-15".
TEST_F(KladrCli, IndexListOfAStreet) {
  const TCliResult r = Run({"kladr", "index", "69000001000000100"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).object()["indexes"].toArray();
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[2].toObject()["index"].toString(), "170010");
  EXPECT_EQ(list[2].toObject()["name"].toString(), "Ленина 1-15");
}

// Level 9 and a parent that is not all digits are usage errors (code 2). An unknown code is a
// failure (code 1). With street.dbf removed, a search fails with a message naming the missing
// file.
TEST_F(KladrCli, BadUseAndBadFiles) {
  EXPECT_EQ(Run({"kladr", "find", "--level", "9", "x"}).exitCode, 2);
  EXPECT_EQ(Run({"kladr", "find", "--parent", "12ab", "x"}).exitCode, 2);
  EXPECT_EQ(Run({"kladr", "index", "6900000999000"}).exitCode, 1);
  QFile::remove(tmp.path() + "/street.dbf");
  const TCliResult r = Run({"kladr", "find", "тв"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("Не удалось открыть КЛАДР: Нет файла street.dbf")) << r.err.toStdString();
}

// A parent given by its code up to its own level, and a house's index
// answered with that index.
TEST_F(KladrCli, ParentByAnyLevelsPrefixAndAHousesIndex) {
  // The parent may be given by a code of 2, 5, 8 or 11 digits, cut off at its own level, instead
  // of the full code.
  struct {
    QStringList args;
    QStringList codes;
  } cases[] = {
      {{"kladr", "find", "--parent", "77", "л"}, {"77000000000000100"}},
      {{"kladr", "find", "--level", "3", "--parent", "69", "т"}, {"6900000100000"}},
      {{"kladr", "find", "--level", "4", "--parent", "69001", ""}, {"6900100000100"}},
      {{"kladr", "find", "--level", "5", "--parent", "69000001", "лен"}, {"69000001000000100", "69000001000000200"}},
      {{"kladr", "find", "--level", "5", "--parent", "69000001000", "сов"}, {"69000001000000400"}},
  };
  for (const auto& c : cases) {
    const TCliResult r = Run(c.args);
    ASSERT_EQ(r.exitCode, 0) << c.args.join(' ').toStdString() << r.err.toStdString();
    EXPECT_EQ(Codes(r), c.codes) << c.args.join(' ').toStdString();
  }
  // A single digit matches no level's code length, so it is a usage error.
  EXPECT_EQ(Run({"kladr", "find", "--parent", "6", "т"}).exitCode, 2) << "one digit is no level's code";

  // Postal index 170040 belongs to a house. The street that holds it is found, and it is reported
  // with 170040 instead of the street's own index.
  const TCliResult r = Run({"kladr", "find", "--index", "170040"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonArray found = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].toObject()["code"].toString(), "69000001000000400");
  EXPECT_EQ(found[0].toObject()["index"].toString(), "170040") << "the index asked for, not the street's 170001";
}
