// kvaris-cli org add, show, edit, select: the card's checks and rows.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "support/cli_runner.h"
#include "support/qt_printers.h"

namespace {

// The complete, valid set of card options. Each test builds its failing variants from it with
// With. The registration number is given with dashes and the names with double quotes; the first
// test shows them stored as 087001012345 and with single quotes.
const QStringList kValid = {"--regnum", "087-001-012345", "--inn", "7701234567", "--kpp", "770101001",
                            "--full-name", "ООО \"Ромашка\"", "--short-name", "ООО \"Ромашка\"", "--post-head",
                            "ДИРЕКТОР", "--name-head", "ИВАНОВ И.И.", "--opfr-name", "УПФР В Г. ТВЕРИ"};

// Takes the list by value, so kValid itself is never changed. If the option is present, the item
// after it is replaced; if not, the option and value are appended. Example: With(kValid, "--inn",
// "123") swaps 7701234567 for 123, while With(kValid, "--code-ip", "12") adds two items at the
// end. A present option must have a value after it.
QStringList With(QStringList args, const QString& option, const QString& value) {
  const int i = int(args.indexOf(option));
  if (i >= 0) args[i + 1] = value;
  else args << option << value;
  return args;
}

// Returns the SHA-1 of the whole file, or an empty array when it cannot be opened. The tests
// compare these hashes to show that a refused command left the table unchanged byte for byte.
QByteArray Hash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Each test gets its own temporary folder, so the database under tmp/db starts empty. Run puts
// --base and --json before the given arguments, so every call hits that database and prints JSON.
// Json parses stdout and gives an empty object when the output is not a JSON object.
class OrgCli : public ::testing::Test {
protected:
  QTemporaryDir tmp;
  QString base() const { return tmp.path() + "/db"; }
  TCliResult Run(const QStringList& args) { return RunCli(QStringList{"--base", base(), "--json"} + args); }
  QJsonObject Json(const TCliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }
};

}  // namespace

TEST_F(OrgCli, FirstOrganisationGoesThroughTheCard) {
  // An empty database refuses a bad first organisation and keeps none.
  TCliResult r = Run(QStringList{"org", "add"} + With(kValid, "--inn", "123"));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("Поле ИНН должно быть длиной 10 или 12 знаков!")) << r.err.toStdString();
  {
    // The table lives in its own block, so the object is destroyed before the next run writes to
    // the same file.
    Dbf::TDbfTable t;
    t.Open(base() + "/Organiz.dbf", Dbf::TOpenMode::Shared, true);
    EXPECT_EQ(t.RecordCount(), 0u);
  }
  r = Run(QStringList{"org", "add"} + kValid);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o["VIEWNAME"].toString(), "ООО 'Ромашка' (087-001-012345)");
  EXPECT_EQ(o["WDIR"].toString(), "Org1\\");
  EXPECT_TRUE(o["current"].toBool());

  Dbf::TDbfTable t;
  t.Open(base() + "/Organiz.dbf", Dbf::TOpenMode::Shared, true);
  ASSERT_EQ(t.RecordCount(), 1u);
  t.First();
  const std::pair<const char*, const char*> row[] = {
      {"REGNUM", "087001012345"}, {"INN", "7701234567"}, {"KPP", "770101001"},
      {"SHORTNAME", "ООО 'Ромашка'"}, {"FULLNAME", "ООО 'Ромашка'"}, {"POSTHEAD", "ДИРЕКТОР"},
      {"NAMEHEAD", "ИВАНОВ И.И."}, {"OPFRName", "УПФР В Г. ТВЕРИ"}, {"VIEWNAME", "ООО 'Ромашка' (087-001-012345)"},
      {"WDIR", "Org1\\"}, {"CODEIP", ""}, {"CODEJP", ""}, {"BUHNAME", ""}};
  // Options that were not given, here CODEIP, CODEJP and BUHNAME, must read back as empty strings.
  for (const auto& [field, value] : row) EXPECT_EQ(t.GetString(field), QString::fromUtf8(value)) << field;
}

TEST_F(OrgCli, RefusalsWriteNothing) {
  ASSERT_EQ(Run(QStringList{"org", "add"} + kValid).exitCode, 0);
  // The hash is taken after one valid add, and every refusal below must leave the table with this
  // same hash.
  const QByteArray before = Hash(base() + "/Organiz.dbf");
  // Each case breaks one rule of the card. The last two also pass --no, so a question the card
  // asks is answered no and the add ends refused.
  struct {
    QStringList args;
    const char* message;
  } cases[] = {
      {With(kValid, "--short-name", ""), "Не заполнено краткое наименование предприятия !"},
      {With(kValid, "--name-head", "Ivanov"), "не может содержать латинские буквы"},
      {With(kValid, "--code-ip", "12") + QStringList{"--code-jp", "34"}, "Только одно поле должно быть заполнено"},
      {With(kValid, "--regnum", "000-001-000123") + QStringList{"--no"}, "Некорректный регистрационный номер"},
      {With(With(kValid, "--inn", "770123456789"), "--kpp", "123456789") + QStringList{"--no"}, "Очистить поле КПП?"},
  };
  for (const auto& c : cases) {
    const TCliResult r = Run(QStringList{"org", "add"} + c.args);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    EXPECT_EQ(Hash(base() + "/Organiz.dbf"), before) << c.message;
  }
  // The same edit refused.
  const TCliResult r = Run({"org", "edit", "Org1", "--kpp", "7701"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains("Поле КПП должно быть длиной 9 знаков!"));
  EXPECT_EQ(Hash(base() + "/Organiz.dbf"), before);
}

TEST_F(OrgCli, YesEmptiesTheKppOfATwelveDigitInn) {
  ASSERT_EQ(Run(QStringList{"org", "add"} + kValid).exitCode, 0);
  // --yes is placed before the command. It answers the question the card asks about a twelve-digit
  // INN that has a KPP, so the KPP is emptied instead of the add being refused as in
  // RefusalsWriteNothing. --select makes the new organisation current.
  TCliResult r = Run(QStringList{"--yes", "org", "add", "--select"} +
                     With(With(With(kValid, "--inn", "770123456789"), "--regnum", "087-002-000001"), "--kpp",
                          "123456789"));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(Json(r)["KPP"].toString(), "");
  EXPECT_EQ(Json(r)["WDIR"].toString(), "Org2\\");
  EXPECT_TRUE(Json(r)["current"].toBool());

  r = Run({"org", "show"});
  EXPECT_EQ(Json(r)["REGNUM"].toString(), "087002000001");
  // select takes the registration number with its dashes here, and the folder name further down.
  r = Run({"org", "select", "087-001-012345"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  r = Run({"org", "show"});
  EXPECT_EQ(Json(r)["WDIR"].toString(), "Org1\\");
  // Back and forth: the organisation folders open without questions.
  r = Run({"org", "select", "Org2"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(OrgCli, EditChangesOnlyTheGivenFields) {
  ASSERT_EQ(Run(QStringList{"org", "add"} + kValid).exitCode, 0);
  // No organisation is named, so edit applies to the current one. VIEWNAME is rebuilt from the new
  // short name, while FULLNAME keeps its old value.
  const TCliResult r = Run({"org", "edit", "--short-name", "АО \"Лютик\"", "--buh-name", "ПЕТРОВА А.А."});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QJsonObject o = Json(r);
  EXPECT_EQ(o["SHORTNAME"].toString(), "АО 'Лютик'");
  EXPECT_EQ(o["FULLNAME"].toString(), "ООО 'Ромашка'");
  EXPECT_EQ(o["BUHNAME"].toString(), "ПЕТРОВА А.А.");
  EXPECT_EQ(o["VIEWNAME"].toString(), "АО 'Лютик' (087-001-012345)");
  EXPECT_EQ(o["WDIR"].toString(), "Org1\\");
  EXPECT_TRUE(o["current"].toBool());
  // Exit code 1 marks a refusal, here an organisation folder that does not exist. Exit code 2
  // marks a command line that was not understood.
  EXPECT_EQ(Run({"org", "show", "Org7"}).exitCode, 1);
  EXPECT_EQ(Run({"org", "show", "--bogus"}).exitCode, 2);
}
