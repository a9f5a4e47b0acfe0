// The early layout with one sub-folder per reporting year: every row and
// memo is taken into the organisation's tables with its year, keys stay
// unique, the sub-folders go to "OLD", and a year that cannot be taken in
// leaves the tables as they were.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "codes/clock.h"
#include "platform/dbf/dbf_table.h"
#include "storage/schema.h"
#include "storage/table_convert.h"
#include "support/scripted_user_io.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

using TRow = std::initializer_list<std::pair<const char*, QVariant>>;

// A table of the current layout in folder, with rows.
void Table(const QString& folder, const QString& file, std::initializer_list<TRow> rows) {
  QDir().mkpath(folder);
  const QString path = folder + file;
  if (!QFile::exists(path)) TDbfTable::Create(path, TSchema::FindByFile(file)->fields);
  TDbfTable t;
  t.Open(path);
  for (const TRow& r : rows) {
    t.Append();
    for (const auto& [f, v] : r) {
      if (t.Field(t.FieldIndex(QString::fromLatin1(f))).type == Dbf::TFieldType::Memo) t.SetRaw(f, v.toByteArray());
      else t.SetFieldValue(QString::fromLatin1(f), v);
    }
    t.Post();
  }
}

// "UNIQNUM/UNIQLEV1/INFOYEAR/SPEC_COND" of every row (fields the table
// lacks are left out).
QStringList Rows(const QString& path) {
  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  QStringList out;
  for (t.First(); !t.Eof(); t.Next()) {
    QStringList parts;
    for (const char* f : {"UNIQNUM", "UNIQLEV1", "INFOYEAR", "SPEC_COND"})
      if (t.HasField(f)) parts << t.GetString(f).trimmed();
    out << parts.join('/');
  }
  return out;
}

QByteArray Digest(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A stored pack file as a pack row keeps it: hexadecimal text over several
// memo blocks.
QByteArray Binary(int seed) {
  QByteArray b;
  for (int i = 0; i < 700; ++i) b.append(char((i * 7 + seed) % 256));
  return b.toHex().toUpper();
}

class TableConvertYears : public ::testing::Test {
protected:
  TableConvertYears() : pin_(QDate(2005, 6, 1)) {}
  void SetUp() override {
    org = dir.path() + "/Org1/";
    // The organisation folder as the new layout has it, with a period of
    // 2004 already.
    for (const TTableDef* def : TSchema::InFolder(TTableFolder::Org)) Table(org, def->fileName, {});
    Table(org, "Stage.dbf", {{{"UNIQNUM", 1}, {"UNIQLEV1", 1}, {"INFOYEAR", 2004}, {"SPEC_COND", "ORG"}}});
  }
  // One year's sub-folder: two periods, a line under the second, a
  // contribution row, a pack with its file and its documents.
  void Year(int year) {
    const QString y = org + QString::number(year) + "/";
    const QString tag = QString::number(year);
    Table(y, "Stage.dbf", {{{"UNIQNUM", 1}, {"UNIQLEV1", 1}, {"SPEC_COND", "A" + tag}},
                           {{"UNIQNUM", 2}, {"UNIQLEV1", 2}, {"SPEC_COND", "B" + tag}}});
    Table(y, "PrivStg.dbf", {{{"UNIQLEV1", 2}, {"SPEC_COND", "L" + tag}}});
    Table(y, "PersDue.dbf", {{{"UNIQLEV1", 1}, {"INSURPART", 100.5}}});
    Table(y, "Packs.DBF", {{{"UNIQNUM", 1}, {"INFOYEAR", year}, {"PACKNUM", 1}, {"DOCTYPE", "ИН41"}, {"DOCSINPACK", 2},
                            {"FILEDATA", Binary(year)}}});
    Table(y, "ExpPack.dbf", {{{"UNIQLEV1", 1}, {"PACKNUM", 1}, {"DOCTYPE", "ИН41"}},
                             {{"UNIQLEV1", 2}, {"PACKNUM", 1}, {"DOCTYPE", "ИН41"}},
                             {{"UNIQLEV1", 2}, {"PACKNUM", 7}, {"DOCTYPE", "АНКТ"}}});
  }

  TClockPin pin_;
  QTemporaryDir dir;
  QString org;
  TScriptedUserIo io;
};

TEST_F(TableConvertYears, YearFoldersAreTakenInWithEveryRowAndMemo) {
  Year(2002);
  Year(2003);
  ASSERT_TRUE(TTableConvert::ConvertFolder(org, &io)) << io.Texts().join('\n').toStdString();
  EXPECT_TRUE(io.Texts("error").isEmpty());

  // Periods keep their years and get keys above every key there was; the
  // line follows its period.
  EXPECT_EQ(Rows(org + "Stage.dbf"), (QStringList{"1/1/2004/ORG", "2/1/2002/A2002", "3/2/2002/B2002",
                                                  "4/1/2003/A2003", "5/2/2003/B2003"}));
  EXPECT_EQ(Rows(org + "PrivStg.dbf"), (QStringList{"3/L2002", "5/L2003"}));
  EXPECT_EQ(Rows(org + "PersDue.dbf"), (QStringList{"1/2002", "1/2003"}));
  TDbfTable due;
  due.Open(org + "PersDue.dbf", TOpenMode::Shared, true);
  due.First();
  EXPECT_EQ(due.GetString("INSURPART").trimmed(), "100.50");

  // The stored pack files arrive byte for byte; the pack only its
  // documents knew of is registered too.
  TDbfTable packs;
  packs.Open(org + "Packs.DBF", TOpenMode::Shared, true);
  QMap<QString, QByteArray> files;
  QStringList kinds;
  for (packs.First(); !packs.Eof(); packs.Next()) {
    const QString key = QStringLiteral("%1/%2/%3").arg(packs.GetInt("INFOYEAR")).arg(packs.GetInt("PACKNUM")).arg(
        packs.GetString("DOCTYPE").trimmed());
    kinds << key + QStringLiteral(" docs=%1").arg(packs.GetInt("DOCSINPACK"));
    files.insert(key, packs.GetRaw("FILEDATA"));
  }
  EXPECT_EQ(kinds, (QStringList{"2002/1/ИН41 docs=2", "2003/1/ИН41 docs=2", "2002/7/АНКТ docs=1", "2003/7/АНКТ docs=1"}));
  EXPECT_EQ(files.value("2002/1/ИН41"), Binary(2002));
  EXPECT_EQ(files.value("2003/1/ИН41"), Binary(2003));
  EXPECT_EQ(Rows(org + "ExpPack.dbf").size(), 6);

  // The sub-folders are kept under OLD.
  EXPECT_FALSE(QFileInfo::exists(org + "2002"));
  EXPECT_FALSE(QFileInfo::exists(org + "2003"));
  EXPECT_TRUE(QFileInfo::exists(org + "OLD/2002/Stage.dbf"));
  EXPECT_TRUE(QFileInfo::exists(org + "OLD/2003/Packs.DBT"));
  // Nothing of the work is left behind.
  EXPECT_TRUE(QDir(org).entryList({".kvaris*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(TableConvertYears, AYearThatCannotBeTakenInLeavesTheTablesAsTheyWere) {
  Year(2002);
  // A period whose start is no date would be lost.
  const QString y = org + "2002/";
  {
    QFile::remove(y + "convstg.dbf");
    TDbfTable::Create(y + "convstg.dbf", {Dbf::TFieldDef::N("UNIQNUM", 10), Dbf::TFieldDef::C("PER_BEGIN", 10)});
    TDbfTable t;
    t.Open(y + "convstg.dbf");
    t.Append();
    t.SetNumber("UNIQNUM", 1);
    t.SetString("PER_BEGIN", "32.13.1999");
    t.Post();
  }
  QMap<QString, QByteArray> before;
  for (const QString& f : QDir(org).entryList(QDir::Files)) before.insert(f, Digest(org + f));

  EXPECT_FALSE(TTableConvert::ConsolidateYear(org, 2002, &io));
  ASSERT_EQ(io.Texts("error").size(), 1);
  EXPECT_TRUE(io.Texts("error")[0].startsWith("Ошибка консалидации таблицы:convstg.dbf")) << io.Texts("error")[0].toStdString();
  // The year, and the record, field and value that stopped it.
  EXPECT_TRUE(io.Texts("error")[0].contains("Год:2002\r\nЗапись 1, поле PER_BEGIN (значение \"32.13.1999\")"))
      << io.Texts("error")[0].toStdString();
  QMap<QString, QByteArray> after;
  for (const QString& f : QDir(org).entryList(QDir::Files)) after.insert(f, Digest(org + f));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(QFileInfo::exists(org + "2002/Stage.dbf"));
  EXPECT_FALSE(QFileInfo::exists(org + "OLD/2002"));
  EXPECT_TRUE(QDir(org).entryList({".kvaris*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

}  // namespace
