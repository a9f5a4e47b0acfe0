// Converting table structures: only when a field the program needs is
// missing or too narrow, never losing a value, never replacing a backup.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <functional>

#include "platform/dbf/dbf_table.h"
#include "storage/data_box.h"
#include "storage/schema.h"
#include "storage/table_convert.h"
#include "support/scripted_user_io.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TFieldDef;
using Dbf::TFieldList;
using Dbf::TOpenMode;

namespace {

// Replaces a table by one of these fields, filled by fill.
void Rebuild(const QString& path, const TFieldList& fields, const std::function<void(TDbfTable&)>& fill) {
  // Strips the extension so that companion files of the same stem are removed in each letter case
  // listed, leaving no stale index or memo file beside the new table.
  const QString stem = path.left(path.lastIndexOf('.'));
  for (const char* ext : {".dbf", ".DBF", ".nsx", ".dbt", ".DBT"}) QFile::remove(stem + ext);
  TDbfTable::Create(path, fields);
  TDbfTable t;
  t.Open(path, TOpenMode::Exclusive);
  fill(t);
}

// The name must be one the schema knows, because the lookup result is dereferenced directly.
TFieldList Fields(const QString& fileName) { return TSchema::FindByFile(fileName)->fields; }

// Removal ignores case. Names not present are skipped without error.
TFieldList Without(TFieldList fields, const QStringList& names) {
  for (const QString& n : names)
    fields.removeIf([&](const TFieldDef& f) { return f.name.compare(n, Qt::CaseInsensitive) == 0; });
  return fields;
}

// Changes only the named field's width, ignoring case, and leaves type and decimals as they are.
TFieldList Widened(TFieldList fields, const QString& name, int width) {
  for (TFieldDef& f : fields)
    if (f.name.compare(name, Qt::CaseInsensitive) == 0) f.width = width;
  return fields;
}

// A file that cannot be opened gives an empty array, which never equals a SHA-256 digest of real
// content.
QByteArray Digest(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Returns null for an absent field, so the result doubles as a presence test in assertions.
const TFieldDef* FieldOf(const TDbfTable& t, const QString& name) {
  const int i = t.FieldIndex(name);
  return i < 0 ? nullptr : &t.Field(i);
}

// 68 characters, longer than the 50 that the schema gives CLCntr.dbf's COUNTRY but within the
// widened 80. It survives only if the wider field is kept.
const QString kLong = QStringLiteral("СОЕДИНЕННОЕ КОРОЛЕВСТВО ВЕЛИКОБРИТАНИИ И СЕВЕРНОЙ ИРЛАНДИИ (ОСТРОВА)");

}  // namespace

// A classifier or organisation list with a wider field, or with a field of
// a newer program, is opened as it is: nothing cut, nothing dropped.
TEST(TableConvert, RoomierTablesAreLeftAsTheyAre) {
  // The database is closed so that its tables can be replaced on disk before each reopen.
  TTempDatabase db;
  db.Close();
  struct {
    const char* what;
    QString path;
    TFieldList fields;
    std::function<void(TDbfTable&)> fill;
    QString field;
    QString value;
  } cases[] = {
      {"wider classifier field", db.CodesFolder() + "CLCntr.dbf", Widened(Fields("CLCntr.dbf"), "COUNTRY", 80),
       [](TDbfTable& t) {
         t.Append();
         t.SetNumber("CODE", 826);
         t.SetString("COUNTRY", kLong);
         t.Post();
       },
       "COUNTRY", kLong},
      {"classifier with a field of its own", db.CodesFolder() + "CLCntr.dbf",
       Fields("CLCntr.dbf") << TFieldDef::C("NOTE", 20),
       [](TDbfTable& t) {
         t.Append();
         t.SetNumber("CODE", 643);
         t.SetString("COUNTRY", "РОССИЯ");
         t.SetString("NOTE", "ПРИМЕЧАНИЕ");
         t.Post();
       },
       "NOTE", "ПРИМЕЧАНИЕ"},
      {"organisations of a newer program", db.BaseFolder() + "Organiz.dbf",
       Fields("Organiz.dbf") << TFieldDef::C("OKTMO", 11),
       [](TDbfTable& t) {
         t.Append();
         t.SetString("REGNUM", "087001012345");
         t.SetString("VIEWNAME", "ООО 'Тест'");
         t.SetString("WDIR", "Org1\\");
         t.SetString("OKTMO", "45380000");
         t.Post();
       },
       "OKTMO", "45380000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case replaces its table, then opens the whole database as the program would.
    Rebuild(c.path, c.fields, c.fill);
    db.Io().messages.clear();
    db.Open();
    EXPECT_TRUE(db.Box().OpenLog().tablesConverted.isEmpty()) << db.Box().OpenLog().tablesConverted.join(' ').toStdString();
    // No "$"-prefixed backup appears beside the table, which confirms nothing was converted.
    EXPECT_FALSE(QFile::exists(QFileInfo(c.path).path() + "/$" + QFileInfo(c.path).fileName()));
    db.Close();
    TDbfTable t;
    t.Open(c.path, TOpenMode::Shared, true);
    // The same field count as written, so the extra or wider field was neither dropped nor cut.
    EXPECT_EQ(t.Fields().size(), c.fields.size());
    ASSERT_TRUE(t.Locate(c.field, c.value));
    EXPECT_EQ(t.GetString(c.field), c.value);
  }
}

// "Yes" to the newer-database question opens it without stripping the
// newer program's fields.
TEST(TableConvert, NewerDatabaseKeepsItsFields) {
  TTempDatabase db(2);
  db.Close();
  const QString path = db.OrgFolder() + "PersInf.dbf";
  // Rows of the seeded person table are copied out first, because Rebuild deletes the file. The
  // inner block ends old's lifetime before that happens.
  QList<QStringList> rows;
  {
    TDbfTable old;
    old.Open(path, TOpenMode::Shared, true);
    for (old.First(); !old.Eof(); old.Next()) rows << QStringList{old.GetString("UNIQNUM"), old.GetString("FAM")};
  }
  Rebuild(path, Fields("PersInf.dbf") << TFieldDef::C("SNILSNEW", 14), [&](TDbfTable& t) {
    for (const QStringList& r : rows) {
      t.Append();
      t.SetString("UNIQNUM", r[0]);
      t.SetString("FAM", r[1]);
      t.SetString("SNILSNEW", "112-233-445 95");
      t.Post();
    }
  });
  {
    // A Version string for a newer program makes opening ask the newer-database question.
    TDbfTable set;
    set.Open(db.OrgFolder() + "DBSet.dbf");
    set.First();
    set.Edit();
    set.SetString("Version", "2.6.0.1");
    set.Post();
  }
  // The scripted answer to that one question is "yes".
  db.Io().answers = {true};
  db.Open();
  // Exactly one question is asked, and no table is converted despite the field the schema lacks.
  EXPECT_EQ(db.Io().Texts("ask").size(), 1);
  EXPECT_TRUE(db.Box().OpenLog().tablesConverted.isEmpty());
  TDbTable& pers = db.T("Dbf_PersInfo");
  EXPECT_EQ(pers.VisibleCount(), 2u);
  db.Close();
  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  ASSERT_TRUE(t.HasField("SNILSNEW"));
  t.First();
  EXPECT_EQ(t.GetString("SNILSNEW"), "112-233-445 95");
}

// A table that lacks a field is converted: wider fields keep their width,
// a field of its own with data stays, an empty one goes, and the earlier
// backup is kept beside the new one.
TEST(TableConvert, ConversionKeepsEveryValueAndEveryBackup) {
  TTempDatabase db(1);
  db.Close();
  const QString path = db.OrgFolder() + "PersDue.dbf";
  // PrevIns and PrevAcc are missing, which forces conversion. CATCODE is widened from the schema's
  // 4 to 12. NEWER will hold data and UNUSED will stay empty.
  const TFieldList old = Widened(Without(Fields("PersDue.dbf"), {"PrevIns", "PrevAcc"}), "CATCODE", 12)
                         << TFieldDef::C("NEWER", 10) << TFieldDef::N("UNUSED", 5);
  Rebuild(path, old, [](TDbfTable& t) {
    for (int year : {2003, 2004}) {
      t.Append();
      t.SetNumber("UNIQLEV1", 1);
      t.SetNumber("InfoYear", year);
      // 12 integer digits, the point and 2 decimals fill the 15 characters of an N15.2 field
      // exactly, so any loss of precision during copying would show.
      t.SetNumber("INSURPART", 123456789012.25);
      t.SetString("CATCODE", "НР-ДОЛГИЙ");
      if (year == 2004) t.SetString("NEWER", "ЗНАЧЕНИЕ");
      t.Post();
    }
  });
  // This name is already taken, so the new backup must go to $2_PersDue.dbf without overwriting
  // it.
  const QString earlier = db.OrgFolder() + "$PersDue.dbf";
  {
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("an earlier backup");
  }
  // The original file's digest is taken before opening, to prove that the backup is that file byte
  // for byte.
  const QByteArray oldDigest = Digest(path);
  ASSERT_NO_THROW(db.Open()) << db.Io().Texts().join('\n').toStdString();
  // The log lists the full path of each table converted, here only this one.
  EXPECT_EQ(db.Box().OpenLog().tablesConverted, QStringList{path});
  db.Close();
  EXPECT_EQ(Digest(earlier), QCryptographicHash::hash("an earlier backup", QCryptographicHash::Sha256));
  EXPECT_EQ(Digest(db.OrgFolder() + "$2_PersDue.dbf"), oldDigest) << "the old file, moved aside unchanged";

  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  ASSERT_TRUE(FieldOf(t, "PrevIns"));
  ASSERT_TRUE(FieldOf(t, "CATCODE"));
  EXPECT_EQ(FieldOf(t, "CATCODE")->width, 12);
  ASSERT_TRUE(FieldOf(t, "NEWER"));
  // A field of the old table's own that is empty in every row is dropped, while NEWER, which has a
  // value, stays.
  EXPECT_FALSE(FieldOf(t, "UNUSED")) << "a field of its own without data goes";
  ASSERT_EQ(t.VisibleCount(), 2u);
  t.First();
  EXPECT_EQ(t.GetString("CATCODE"), "НР-ДОЛГИЙ");
  EXPECT_DOUBLE_EQ(t.GetNumber("INSURPART"), 123456789012.25);
  t.Next();
  EXPECT_EQ(t.GetInt("InfoYear"), 2004);
  EXPECT_EQ(t.GetString("NEWER"), "ЗНАЧЕНИЕ");
}

// Memo texts travel with their rows, and the backup keeps its own memo.
TEST(TableConvert, MemoFileIsCarried) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  const TTableDef& def = *TSchema::FindByFile("Packs.DBF");
  const QString big = QString(3000, QChar(0x0416));  // several memo blocks
  // Without PayChargID the table lacks a schema field, so ConvertTable must rebuild it.
  Rebuild(folder + "Packs.DBF", Without(def.fields, {"PayChargID"}), [&](TDbfTable& t) {
    for (const QString& text : {QStringLiteral("ПАЧКА ПЕРВАЯ"), big}) {
      t.Append();
      t.SetNumber("UNIQNUM", t.RecordCount() + 1);
      t.SetMemo("FILEDATA", text);
      t.Post();
    }
  });
  TScriptedUserIo io;
  // Converted directly, without opening the database. On failure the scripted io's texts explain
  // why.
  ASSERT_TRUE(TTableConvert::ConvertTable(folder, def, &io)) << io.Texts().join('\n').toStdString();
  // Both the new table and its "$" backup must read back both memo texts, so each has a memo file
  // of its own.
  for (const QString& file : {folder + "Packs.DBF", folder + "$Packs.DBF"}) {
    SCOPED_TRACE(file.toStdString());
    TDbfTable t;
    t.Open(file, TOpenMode::Shared, true);
    ASSERT_EQ(t.VisibleCount(), 2u);
    t.First();
    EXPECT_EQ(t.GetMemo("FILEDATA"), "ПАЧКА ПЕРВАЯ");
    t.Next();
    EXPECT_EQ(t.GetMemo("FILEDATA"), big);
  }
}

// A value that cannot be carried fails the conversion, and the old table
// (with its memo) is back exactly as it was.
TEST(TableConvert, FailedConversionLeavesTheOldTable) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  const TTableDef& def = *TSchema::FindByFile("Packs.DBF");
  // PACKNUM becomes text here, while the schema wants a number, so the values must be converted.
  TFieldList old = Without(def.fields, {"PayChargID"});
  for (TFieldDef& f : old)
    if (f.name == "PACKNUM") f = TFieldDef::C("PACKNUM", 8);
  Rebuild(folder + "Packs.DBF", old, [](TDbfTable& t) {
    t.Append();
    t.SetString("PACKNUM", "12");
    t.SetMemo("FILEDATA", "ПЕРВАЯ");
    t.Post();
    t.Append();
    t.SetString("PACKNUM", "N-13");  // not a number: it would be lost
    t.SetMemo("FILEDATA", "ВТОРАЯ");
    t.Post();
  });
  // Digests of the table and its memo file, so that both can be proved unchanged after the
  // failure.
  const QByteArray dbf = Digest(folder + "Packs.DBF"), dbt = Digest(folder + "Packs.DBT");
  TScriptedUserIo io;
  EXPECT_FALSE(TTableConvert::ConvertTable(folder, def, &io));
  // The table, and the record, field and value that stopped it.
  ASSERT_EQ(io.Texts("error").size(), 1);
  // The message joins its parts with CRLF, writes the folder with backslashes, and counts records
  // from 1.
  EXPECT_TRUE(io.Texts("error")[0].startsWith("Ошибка копирования данных таблицы:Packs.DBF\r\nПуть: " +
                                              QString(folder).replace('/', '\\') + "\r\nЗапись 2, поле PACKNUM (значение \"N-13\")"))
      << io.Texts("error")[0].toStdString();
  EXPECT_EQ(Digest(folder + "Packs.DBF"), dbf);
  EXPECT_EQ(Digest(folder + "Packs.DBT"), dbt);
  // Only the original two files remain: no backup and no half-built table is left behind.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"Packs.DBF", "Packs.DBT"}));
}
