// The classifier reader over small classifier files written by the tests.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>

#include "address/kladr_reader.h"
#include "address/kladr_readers.h"
#include "storage/cfg_rec.h"
#include "support/scripted_user_io.h"
#include "support/kladr_fixture.h"
#include "support/qt_printers.h"

namespace {

// Returns the SHA-1 of the whole file, or an empty array when the file cannot be opened, so a file
// missing both before and after still compares equal.
QByteArray Hash(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Collects the names in the order the reader returned them, so comparisons also check that order.
QStringList Names(const std::vector<TKladrObject>& objects) {
  QStringList r;
  for (const auto& o : objects) r << o.name;
  return r;
}

// Collects the codes in the order the reader returned them, so comparisons also check that order.
QStringList Codes(const std::vector<TKladrObject>& objects) {
  QStringList r;
  for (const auto& o : objects) r << o.code;
  return r;
}

// Fills part[0], part[1] and so on in the order given; Parts({"69", "001"}) sets only the first
// two, and the rest stay as TKladrParts constructs them.
TKladrParts Parts(std::initializer_list<const char*> parts) {
  TKladrParts p;
  int i = 0;
  for (const char* s : parts) p.part[i++] = QString::fromLatin1(s);
  return p;
}

// Writes the test classifier into a "Kladr" subfolder of a fresh temporary folder and opens it
// once per test. A failed Open aborts the test, and LastError is printed. The members are
// destroyed in reverse order, so the reader goes before the folder.
class KladrReader : public ::testing::Test {
protected:
  void SetUp() override {
    folder = tmp.path() + "/Kladr";
    QDir().mkpath(folder);
    WriteKladrFixture(folder);
    ASSERT_TRUE(r.Open(folder)) << r.LastError().toStdString();
  }
  QTemporaryDir tmp;
  QString folder;
  TKLADR r;
};

}  // namespace

// Hashes the four tables before the first Open. After Close their bytes must be unchanged, because
// only the index file may be written. The test then reopens each table to compare every tag with
// its layout, and opens the reader a second time.
TEST(KladrOpen, TagsAreCreatedOnFirstOpeningOnlyAndTheDataStaysAsItWas) {
  QTemporaryDir tmp;
  WriteKladrFixture(tmp.path());
  QStringList files = {"Kladr.dbf", "street.dbf", "doma.dbf", "socrbase.dbf"};
  std::vector<QByteArray> before;
  for (const QString& f : files) before.push_back(Hash(tmp.path() + "/" + f));

  TKLADR r;
  ASSERT_TRUE(r.Open(tmp.path())) << r.LastError().toStdString();
  // One TagsCreated entry per table, and the first entry starts with the Kladr.dbf file name
  // followed by its tag names.
  ASSERT_EQ(r.TagsCreated().size(), 4);
  EXPECT_TRUE(r.TagsCreated()[0].startsWith("Kladr.dbf: Code, Index, CodeReg")) << r.TagsCreated()[0].toStdString();
  EXPECT_TRUE(r.HasHouses());
  r.Close();
  for (int i = 0; i < files.size(); ++i) EXPECT_EQ(Hash(tmp.path() + "/" + files[i]), before[i]) << files[i].toStdString();

  // Every tag of every file is in its index.
  const std::pair<QString, const TKladrFile*> layouts[] = {{"Kladr.dbf", &TKladrLayout::Kladr()},
                                                           {"street.dbf", &TKladrLayout::Street()},
                                                           {"doma.dbf", &TKladrLayout::Doma()},
                                                           {"socrbase.dbf", &TKladrLayout::Socr()}};
  // Each table is opened and closed within its own iteration, so none of them is held open when
  // the index is hashed below.
  for (const auto& [file, layout] : layouts) {
    Dbf::TDbfTable t;
    t.Open(tmp.path() + "/" + file, Dbf::TOpenMode::Shared, true);
    for (const auto& tag : layout->tags) {
      ASSERT_TRUE(t.HasTag(tag.name)) << file.toStdString() << " " << tag.name.toStdString();
      EXPECT_EQ(t.TagDef(tag.name).keyExpr, tag.keyExpr);
      EXPECT_EQ(t.TagDef(tag.name).forExpr, tag.forExpr);
      EXPECT_EQ(t.TagDef(tag.name).unique, tag.unique);
    }
  }
  // The index is hashed after the first reader has been closed and every checking table has been
  // released.
  const QByteArray index = Hash(tmp.path() + "/Kladr.nsx");
  ASSERT_TRUE(r.Open(tmp.path()));
  EXPECT_TRUE(r.TagsCreated().isEmpty());
  r.Close();
  EXPECT_EQ(Hash(tmp.path() + "/Kladr.nsx"), index) << "a second opening writes nothing";
}

// Each case spoils one fresh copy of the classifier in its own way and expects Open to fail with a
// LastError that contains the case's fragment. The reader must stay closed afterwards. The folder
// may gain index files for the tables checked before the failing one, and nothing else.
TEST(KladrOpen, FailuresLeaveTheFolderAlone) {
  struct TCase {
    const char* what;
    std::function<void(const QString&)> spoil;
    const char* error;  // part of LastError()
  };
  const TCase cases[] = {
      {"no Kladr.dbf", [](const QString& f) { QFile::remove(f + "/Kladr.dbf"); }, "Нет файла Kladr.dbf"},
      {"no street.dbf", [](const QString& f) { QFile::remove(f + "/street.dbf"); }, "Нет файла street.dbf"},
      {"no socrbase.dbf", [](const QString& f) { QFile::remove(f + "/socrbase.dbf"); }, "Нет файла socrbase.dbf"},
      {"empty Kladr.dbf",
       [](const QString& f) {
         // Recreated with the right fields and no rows, so the only fault left is emptiness.
         QFile::remove(f + "/Kladr.dbf");
         Dbf::TDbfTable::Create(f + "/Kladr.dbf", TKladrLayout::Kladr().fields);
       },
       "файл пуст"},
      {"another structure",
       [](const QString& f) {
         // One row is posted below so the table is not empty; the missing INDEX field is then what
         // must be reported.
         QFile::remove(f + "/street.dbf");
         Dbf::TDbfTable::Create(f + "/street.dbf", {Dbf::TFieldDef::C("NAME", 40), Dbf::TFieldDef::C("CODE", 17)});
         Dbf::TDbfTable t;
         t.Open(f + "/street.dbf");
         t.Append();
         t.SetString("NAME", "X");
         t.Post();
       },
       "нет поля INDEX"},
      {"damaged",
       [](const QString& f) {
         QFile k(f + "/Kladr.dbf");
         // An assertion inside this lambda returns only from the lambda, not from the test.
         ASSERT_TRUE(k.open(QIODevice::WriteOnly | QIODevice::Truncate));
         k.write("this is no table at all");
       },
       "Kladr.dbf"},
      {"short code",
       [](const QString& f) {
         // CODE is only 8 wide here, and one row is posted so that emptiness cannot be the reason
         // for the failure.
         QFile::remove(f + "/Kladr.dbf");
         Dbf::TDbfTable::Create(f + "/Kladr.dbf", {Dbf::TFieldDef::C("NAME", 40), Dbf::TFieldDef::C("SOCR", 10),
                                                   Dbf::TFieldDef::C("CODE", 8), Dbf::TFieldDef::C("INDEX", 6)});
         Dbf::TDbfTable t;
         t.Open(f + "/Kladr.dbf");
         t.Append();
         t.SetString("NAME", "X");
         t.Post();
       },
       "поле CODE короче 11"},
  };
  for (const auto& c : cases) {
    QTemporaryDir tmp;
    WriteKladrFixture(tmp.path());
    c.spoil(tmp.path());
    // The file list is taken after spoiling and before Open, so any new name must come from Open
    // itself.
    QStringList before = QDir(tmp.path()).entryList(QDir::Files);
    TKLADR r;
    EXPECT_FALSE(r.Open(tmp.path())) << c.what;
    EXPECT_FALSE(r.IsOpen());
    EXPECT_TRUE(r.LastError().contains(QString::fromUtf8(c.error))) << c.what << ": " << r.LastError().toStdString();
    // Tags may have been made for the files before the failing one, nothing else.
    QStringList after = QDir(tmp.path()).entryList(QDir::Files);
    // Only checks that no new non-index file appears; removed or changed files are not looked at.
    for (const QString& f : after)
      EXPECT_TRUE(before.contains(f) || f.endsWith(".nsx")) << c.what << ": " << f.toStdString();
  }
}

// Another table holds street.dbf open while the reader tries to add its tags, so Open fails and
// the error names that file. Once the other table closes, a retry succeeds, which shows the
// failure left nothing in the way.
TEST(KladrOpen, TagsCannotBeMadeWhileTheFileIsInUse) {
  QTemporaryDir tmp;
  WriteKladrFixture(tmp.path());
  Dbf::TDbfTable other;
  other.Open(tmp.path() + "/street.dbf", Dbf::TOpenMode::Shared, true);
  TKLADR r;
  EXPECT_FALSE(r.Open(tmp.path()));
  EXPECT_TRUE(r.LastError().startsWith("street.dbf: не удалось создать индексы")) << r.LastError().toStdString();
  other.Close();
  EXPECT_TRUE(r.Open(tmp.path())) << r.LastError().toStdString();
}

// Without their tags, read-only tables cannot be opened. Once one writable opening has made the
// tags, later openings of the read-only files work and write nothing. The hashes of every file,
// index files included, must match before and after the read-only opening.
TEST(KladrOpen, ReadOnlyFilesWork_OnceTheirTagsExist) {
  QTemporaryDir tmp;
  WriteKladrFixture(tmp.path());
  const QStringList files = QDir(tmp.path()).entryList(QDir::Files);
  // Lists the folder on each call, so index files made in the meantime are included; on is
  // read-only, off gives the owner write permission again.
  const auto readOnly = [&](bool on) {
    for (const QString& f : QDir(tmp.path()).entryList(QDir::Files))
      QFile::setPermissions(tmp.path() + "/" + f, on ? QFile::ReadOwner : QFile::ReadOwner | QFile::WriteOwner);
  };
  readOnly(true);
  TKLADR r;
  // If the file is still writable after its write permission was removed, the account ignores file
  // modes and the first expectation could not hold.
  if (QFileInfo(tmp.path() + "/Kladr.dbf").isWritable()) GTEST_SKIP() << "running with rights that ignore file modes";
  EXPECT_FALSE(r.Open(tmp.path()));
  readOnly(false);
  ASSERT_TRUE(r.Open(tmp.path())) << r.LastError().toStdString();
  r.Close();
  std::vector<QByteArray> before;
  readOnly(true);
  for (const QString& f : QDir(tmp.path()).entryList(QDir::Files)) before.push_back(Hash(tmp.path() + "/" + f));
  ASSERT_TRUE(r.Open(tmp.path())) << r.LastError().toStdString();
  EXPECT_EQ(r.Find(TKladrLevel::Region, "тв").size(), 1u);
  r.Close();
  int i = 0;
  // Relies on the listing returning the same files in the same order as when the hashes were
  // taken, since nothing is added in between.
  for (const QString& f : QDir(tmp.path()).entryList(QDir::Files)) EXPECT_EQ(Hash(tmp.path() + "/" + f), before[i++]);
  readOnly(false);
}

// A classifier written without the house table still opens. It reports no houses, returns no
// houses for a street, and still finds streets within the given parts.
TEST(KladrOpen, WithoutHousesEverythingElseWorks) {
  QTemporaryDir tmp;
  WriteKladrFixture(tmp.path(), {.houses = false});
  TKLADR r;
  ASSERT_TRUE(r.Open(tmp.path()));
  EXPECT_FALSE(r.HasHouses());
  EXPECT_EQ(r.CodeWidth(2), r.CodeWidth(1));
  EXPECT_TRUE(r.Houses("690000010000001").empty());
  EXPECT_EQ(Names(r.Find(TKladrLevel::Street, "сов", Parts({"69", "000", "001", "000"}))), QStringList{"Советская"});
}

// The main folder has no socrbase.dbf, so Open fails until the second argument points at a folder
// that has one. The abbreviations are then taken from that folder: two for the District level in
// the test data.
TEST(KladrOpen, AbbreviationsFromTheCodesFolder) {
  QTemporaryDir tmp;
  QDir().mkpath(tmp.path() + "/k");
  QDir().mkpath(tmp.path() + "/codes");
  WriteKladrFixture(tmp.path() + "/k", {.socr = false});
  WriteKladrFixture(tmp.path() + "/codes");
  TKLADR r;
  EXPECT_FALSE(r.Open(tmp.path() + "/k"));
  ASSERT_TRUE(r.Open(tmp.path() + "/k", tmp.path() + "/codes"));
  EXPECT_EQ(r.Abbreviations(TKladrLevel::District).size(), 2u);
}

// The same reader is opened first over a classifier written with oem off and then, without Close,
// over the default one. DosText(0) follows the table's encoding, and an upper-case prefix or a
// lower-case exact name finds the same objects in both.
TEST(KladrOpen, WindowsTextIsReadAsIs) {
  QTemporaryDir tmp;
  WriteKladrFixture(tmp.path(), {.oem = false});
  TKLADR r;
  ASSERT_TRUE(r.Open(tmp.path()));
  EXPECT_FALSE(r.DosText(0));
  EXPECT_EQ(Names(r.Find(TKladrLevel::Region, "ТВЕР")), QStringList{"Тверская"});
  EXPECT_EQ(Names(r.FindExact(TKladrLevel::City, "тверь")), QStringList{"Тверь"});
  QTemporaryDir dos;
  WriteKladrFixture(dos.path());
  ASSERT_TRUE(r.Open(dos.path()));
  EXPECT_TRUE(r.DosText(0));
  EXPECT_EQ(Names(r.Find(TKladrLevel::Region, "ТВЕР")), QStringList{"Тверская"});
}

// Each case is compared as an ordered list, so these cases also fix the order Find returns. For
// example, "кал" within region 69 finds both districts of that name, while within 77 it finds
// nothing, because the parts narrow the search to a region.
TEST_F(KladrReader, PrefixLookUpAtEachLevel) {
  struct {
    TKladrLevel level;
    const char* prefix;
    TKladrParts within;
    QStringList codes;
  } cases[] = {
      {TKladrLevel::Region, "", {}, {"7700000000000", "6900000000000"}},
      {TKladrLevel::Region, "МОС", {}, {"7700000000000"}},
      {TKladrLevel::District, "кал", Parts({"69"}), {"6900100000000", "6900200000000"}},
      {TKladrLevel::District, "кал", Parts({"77"}), {}},
      {TKladrLevel::District, "", Parts({"69"}), {"6900100000000", "6900200000000", "6900300000000"}},
      {TKladrLevel::City, "т", Parts({"69", "000"}), {"6900000100000"}},
      {TKladrLevel::City, "", Parts({"69"}), {"6900000100000", "6900100100000"}},
      {TKladrLevel::City, "гор", {}, {"6900100100000"}},
      {TKladrLevel::Settlement, "", Parts({"69", "001", "000"}), {"6900100000100"}},
      {TKladrLevel::Settlement, "л", Parts({"69"}), {"6900200000100"}},
      {TKladrLevel::Street, "лен", Parts({"69", "000", "001", "000"}), {"69000001000000100", "69000001000000200"}},
      {TKladrLevel::Street, "ленина", {}, {"69000001000000100", "77000000000000100", "69000001000000200"}},
      {TKladrLevel::Street, "ленина", Parts({"77"}), {"77000000000000100"}},
      {TKladrLevel::Street, "", Parts({"69", "001"}), {"69001000001000100"}},
  };
  for (const auto& c : cases) {
    QStringList got = Codes(r.Find(c.level, QString::fromUtf8(c.prefix), c.within));
    EXPECT_EQ(got, c.codes) << int(c.level) << " " << c.prefix;
  }
  // The fourth argument caps the result: an empty street prefix with no parts matches more than
  // three streets, but only three come back.
  EXPECT_EQ(r.Find(TKladrLevel::Street, "", {}, 3).size(), 3u) << "the limit holds";
}

// Exact search ignores case and trailing spaces, but never matches a prefix. Parts narrow the
// result, so Тверь, which lies in district 000, is not found under district 001.
TEST_F(KladrReader, ExactNamesAndTheirOrder) {
  // Two districts of one name: both, in key order; the parts narrow them.
  EXPECT_EQ(Codes(r.FindExact(TKladrLevel::District, "КАЛИНИНСКИЙ", Parts({"69"}))),
            (QStringList{"6900100000000", "6900200000000"}));
  EXPECT_EQ(Codes(r.FindExact(TKladrLevel::District, "калининский ")), (QStringList{"6900100000000", "6900200000000"}));
  EXPECT_TRUE(r.FindExact(TKladrLevel::District, "калинин").empty()) << "exact, not a prefix";
  EXPECT_EQ(Codes(r.FindExact(TKladrLevel::City, "Тверь", Parts({"69"}))), QStringList{"6900000100000"});
  EXPECT_TRUE(r.FindExact(TKladrLevel::City, "Тверь", Parts({"69", "001"})).empty());
}

// Each name is passed to FindExact as typed, and must return only the fixture rows with that
// literal name.
TEST_F(KladrReader, TypedTextIsNeverAnExpression) {
  // Quotes, .OR. and brackets in a name are data: each finds only itself,
  // and text shaped to widen a condition finds nothing.
  struct {
    TKladrLevel level;
    const char* name;
    QStringList codes;
  } exact[] = {
      {TKladrLevel::Street, "Ленина\" .OR. .T. .OR. \"", {"69000001000000200"}},
      {TKladrLevel::Street, "(Скобка)", {"69000001000000300"}},
      {TKladrLevel::Street, "О'Нил') .OR. (1=1", {"69000001000000500"}},
      {TKladrLevel::District, "Район \"А\" .OR. 1=1", {"6900300000000"}},
      {TKladrLevel::Street, "\" .OR. .T. .OR. \"", {}},
      {TKladrLevel::Street, "x\") .OR. (LOWER(NAME)=\"ленина", {}},
      {TKladrLevel::City, "') .OR. .T. .OR. ('", {}},
      {TKladrLevel::Region, "\"+CHR(0)+\"", {}},
      {TKladrLevel::Street, "Ленина", {"69000001000000100", "77000000000000100"}},
  };
  for (const auto& c : exact) {
    EXPECT_EQ(Codes(r.FindExact(c.level, QString::fromUtf8(c.name))), c.codes) << c.name;
    // For streets the search is repeated within the parts of Тверь. The expected codes are the
    // same list reduced to those starting with that city's code, so an empty list stays empty.
    if (c.level == TKladrLevel::Street) {
      EXPECT_EQ(Codes(r.FindExact(c.level, QString::fromUtf8(c.name), Parts({"69", "000", "001", "000"}))),
                c.codes.filter(QRegularExpression("^69000001000")))
          << c.name;
    }
  }
  // A prefix with a quote or bracket finds only the one street whose name starts with it, and
  // ".OR." finds nothing because no name begins that way.
  EXPECT_EQ(Codes(r.Find(TKladrLevel::Street, "Ленина\"", {})), QStringList{"69000001000000200"});
  EXPECT_EQ(Codes(r.Find(TKladrLevel::Street, "(", {})), QStringList{"69000001000000300"});
  EXPECT_TRUE(r.Find(TKladrLevel::Street, ".OR.", {}).empty());
}

// ByCode accepts a 17-digit street code and an 11-digit code as well. ParentChain runs from the
// region down to the object and leaves out levels that the code leaves empty. Unknown codes and
// codes with letters find nothing.
TEST_F(KladrReader, CodesChainsAndIndexes) {
  auto street = r.ByCode("69000001000000100");
  ASSERT_TRUE(street.has_value());
  EXPECT_EQ(street->name, "Ленина");
  EXPECT_EQ(street->level, TKladrLevel::Street);
  EXPECT_EQ(Names(r.ParentChain("69000001000000100")), (QStringList{"Тверская", "Тверь", "Ленина"}));
  EXPECT_EQ(Names(r.ParentChain("6900100000100")), (QStringList{"Тверская", "Калининский", "Заволжье"}));
  auto city = r.ByCode("69000001000");
  ASSERT_TRUE(city.has_value());
  EXPECT_EQ(city->status, 2);
  EXPECT_FALSE(r.ByCode("6900000999000").has_value());
  EXPECT_FALSE(r.ByCode("00000000000").has_value());
  EXPECT_FALSE(r.ByCode("69ab").has_value());

  // ByIndex matches the object's own postal index and, through a house's index, that house's
  // street. A seven-digit value finds nothing.
  EXPECT_EQ(Codes(r.ByIndex("170001")), (QStringList{"69000001000000100", "69000001000000400"}));
  EXPECT_EQ(Codes(r.ByIndex("170000")), (QStringList{"6900000000000", "6900000100000"}));
  // A house's own index leads to its street.
  EXPECT_EQ(Codes(r.ByIndex("170010")), QStringList{"69000001000000100"});
  EXPECT_TRUE(r.ByIndex("999999").empty());
  EXPECT_TRUE(r.ByIndex("1700001").empty());
}

// Each entry is flattened to "index name" so whole lists compare in order.
TEST_F(KladrReader, PostalIndexList) {
  auto entries = [](const std::vector<TKladrIndexEntry>& list) {
    QStringList r;
    for (const auto& e : list) r << e.index + " " + e.name;
    return r;
  };
  // A resolved street: its houses (their index, else the street's), then the street.
  EXPECT_EQ(entries(r.IndexList(Parts({"69", "000", "001", "000", "0001"}), true)),
            (QStringList{"170001 Ленина", "170001 Ленина Ч(2-20)", "170010 Ленина 1-15"}));
  // With false the street's own line is left out and only its house lines remain.
  EXPECT_EQ(entries(r.IndexList(Parts({"69", "000", "001", "000", "0001"}), false)),
            (QStringList{"170001 Ленина Ч(2-20)", "170010 Ленина 1-15"}));
  // A resolved city: the streets and houses of it and its settlements, and the objects.
  const QStringList city = entries(r.IndexList(Parts({"69", "000", "001"}), true));
  EXPECT_EQ(city, (QStringList{"170000 Тверь", "170000 Тверь (Скобка)", "170001 Тверь Ленина", "170001 Тверь Ленина Ч(2-20)",
                               "170001 Тверь Советская", "170002 Тверь Ленина\" .OR. .T. .OR. \"",
                               "170003 Тверь О'Нил') .OR. (1=1", "170010 Тверь Ленина 1-15",
                               "170040 Тверь Советская 1,3,5", "170900 Дачный"}));
  // With false, 170001, which appears four times with true, appears only once.
  const QStringList once = entries(r.IndexList(Parts({"69", "000", "001"}), false));
  EXPECT_EQ(once.filter(QRegularExpression("^170001")).size(), 1);
  // Parts that stop at the region give an empty list.
  EXPECT_TRUE(r.IndexList(Parts({"69"}), true).empty());
}

// Once the classifier cannot be opened, each Open asks one question and sets ToUseKladr to the
// opposite of the answer. Answering no keeps the classifier on and answering yes switches it off.
// After that, Open returns false without asking again, so the question count stays at two.
TEST(KladrReaders, AFailureAsksToSwitchTheClassifierOff) {
  QTemporaryDir tmp;
  WriteKladrFixture(tmp.path());
  TCfgRec cfg;
  cfg.ToUseKladr = true;
  cfg.KladrPath = tmp.path() + "/";
  TScriptedUserIo io;
  TKladrReaders readers;
  EXPECT_TRUE(readers.Open(cfg, io));
  EXPECT_TRUE(readers.First().IsOpen());
  EXPECT_TRUE(readers.Second().IsOpen());
  EXPECT_TRUE(io.messages.empty());

  QFile::remove(tmp.path() + "/street.dbf");
  // The answers are scripted before each Open, so the question is answered in turn with no, then
  // yes.
  for (const bool answer : {false, true}) {
    io.answers = {answer};
    EXPECT_FALSE(readers.Open(cfg, io));
    EXPECT_EQ(io.Texts("ask").last(), "Не удалось открыть КЛАДР.\r\nОтключить КЛАДР?");
    EXPECT_EQ(cfg.ToUseKladr, !answer);
  }
  EXPECT_FALSE(readers.Open(cfg, io)) << "switched off: nothing is opened, nothing asked";
  EXPECT_EQ(io.Texts("ask").size(), 2);
}

// Е and Ё are one letter to every name search, typed either way.
TEST(KladrYo, EAndYoFindEachOther) {
  QTemporaryDir tmp;
  TKladrFixtureOptions o;
  o.moreKladr = {{"Орловская", "обл", "5700000000000", "302000", "0"},
                 {"Орёл", "г", "5700000100000", "302000", "2"},
                 {"Елец", "г", "5700000200000", "399770", "0"}};
  o.moreStreets = {{"Фёдорова", "ул", "57000001000000100", "302001", ""}};
  WriteKladrFixture(tmp.path(), o);
  TKLADR r;
  ASSERT_TRUE(r.Open(tmp.path())) << r.LastError().toStdString();
  struct {
    TKladrLevel level;
    const char* text;
    bool exact;
    QStringList codes;
  } cases[] = {
      {TKladrLevel::City, "орел", false, {"5700000100000"}},
      {TKladrLevel::City, "ОРЕЛ", true, {"5700000100000"}},
      {TKladrLevel::City, "орёл", false, {"5700000100000"}},
      {TKladrLevel::City, "ёлец", true, {"5700000200000"}},
      {TKladrLevel::City, "е", false, {"5700000200000"}},
      {TKladrLevel::Street, "федор", false, {"57000001000000100"}},
      {TKladrLevel::Street, "ФЕДОРОВА", true, {"57000001000000100"}},
      {TKladrLevel::Region, "орл", false, {"5700000000000"}},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // Exact cases go through FindExact and the others through Find, so both paths are checked for
    // the letter rule.
    const auto found = c.exact ? r.FindExact(c.level, text) : r.Find(c.level, text);
    QStringList codes;
    for (const auto& f : found) codes << f.code;
    EXPECT_EQ(codes, c.codes) << c.text;
  }
}
