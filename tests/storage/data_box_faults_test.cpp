// Bad input and damaged files met when the database is opened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/dbf/dbf_table.h"
#include "platform/ini_file.h"
#include "storage/data_box.h"
#include "storage/folder_rules.h"
#include "storage/schema.h"
#include "support/scripted_user_io.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// Overwrites the file with the given bytes. The ASSERT inside this void helper only leaves the
// helper, so a failed open is recorded but the test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Walks the table from First to Eof in its current order and filter, and leaves the cursor at Eof.
QStringList Surnames(TDbTable& pers) {
  QStringList s;
  for (pers.First(); !pers.Eof(); pers.Next()) s << pers.GetString("FAM");
  return s;
}

}  // namespace

TEST(DataBoxFaults, SavedFilterWithoutItsIndexOpensInNameOrder) {
  TTempDatabase db(3);
  db.Close();
  // Filter.dat marks a saved filter. Neither case has a usable Filter.nsx, so the opening must
  // switch the filter off and fall back to FIO order.
  WriteFile(db.OrgFolder() + "Filter.dat", "conditions");
  struct {
    const char* what;
    void (*prepare)(const QString& org);
  } cases[] = {
      {"no Filter.nsx", [](const QString&) {}},
      {"Filter.nsx of another program", [](const QString& org) { WriteFile(org + "Filter.nsx", QByteArray(600, 'x')); }},
  };
  for (const auto& c : cases) {
    // Removed before every case, so no case sees a Filter.nsx left over from the one before.
    QFile::remove(db.OrgFolder() + "Filter.nsx");
    c.prepare(db.OrgFolder());
    db.Open();
    EXPECT_FALSE(db.Box().FilterOn()) << c.what;
    TDbTable& pers = db.T("Dbf_PersInfo");
    EXPECT_EQ(pers.Tag(), "FIO") << c.what;
    EXPECT_EQ(Surnames(pers), (QStringList{"ФАМИЛИЯ1", "ФАМИЛИЯ2", "ФАМИЛИЯ3"})) << c.what;
    db.Close();
  }

  // A real filter index: ordered by it and filtered to it.
  {
    // The table is built in its own scope, so it is closed before db.Open below.
    TDbfTable t;
    t.Open(db.OrgFolder() + "PersInf.dbf");
    t.CreateIndex(db.OrgFolder() + "Filter.nsx", {Dbf::TTagDef::Hand("Filter", 30)});
    t.SetTag("Filter");
    t.GoTo(2);
    // Only record 2 gets a key under the hand-filled tag, so the filtered view shows just that one
    // surname.
    t.AddKey("Filter", "ФАМИЛИЯ2");
  }
  db.Open();
  EXPECT_TRUE(db.Box().FilterOn());
  EXPECT_EQ(Surnames(db.T("Dbf_PersInfo")), (QStringList{"ФАМИЛИЯ2"}));
}

TEST(DataBoxFaults, BrokenOrForeignIndexFileIsRebuilt) {
  TTempDatabase db(3);
  db.Close();
  // One file is plain text and one is 1024 zero bytes. Both have to be found unusable and rebuilt,
  // not trusted.
  WriteFile(db.OrgFolder() + "PersInf.nsx", QByteArray("not an index at all"));
  WriteFile(db.CodesFolder() + "CLCntr.nsx", QByteArray(1024, '\0'));
  db.Open();
  EXPECT_TRUE(db.Box().OpenLog().indexesBuilt.contains(db.OrgFolder() + "PersInf.nsx"))
      << db.Box().OpenLog().indexesBuilt.join('\n').toStdString();
  TDbTable& pers = db.T("Dbf_PersInfo");
  EXPECT_EQ(pers.Tag(), "FIO");
  EXPECT_EQ(Surnames(pers).size(), 3);
  // Seek finding a row shows that the rebuilt index works, not just that the file exists.
  EXPECT_TRUE(pers.Seek(QStringLiteral("ФАМИЛИЯ2")));
}

TEST(DataBoxFaults, TableOfAnotherStructureIsConvertedKeepingRows) {
  TTempDatabase db(1);
  db.Close();
  // An older PersDue.dbf without PrevIns and PrevAcc, with two rows.
  const QString path = db.OrgFolder() + "PersDue.dbf";
  QFile::remove(path);
  QFile::remove(db.OrgFolder() + "PersDue.nsx");
  Dbf::TFieldList old = TSchema::FindByFile("PersDue.dbf")->fields;
  // The two fields named above are removed higher position first, so removing position 6 does not
  // shift the field at position 5.
  old.removeAt(6);
  old.removeAt(5);
  // The table is created with the older field list, and the matching .nsx was removed above, so
  // only the structure differs from the schema.
  TDbfTable::Create(path, old);
  {
    TDbfTable t;
    t.Open(path);
    for (int year : {2003, 2004}) {
      t.Append();
      t.SetNumber("UNIQLEV1", 1);
      t.SetNumber("InfoYear", year);
      t.SetNumber("INSURPART", 100.5);
      t.SetString("CATCODE", "НР");
      t.Post();
    }
  }
  db.Open();
  EXPECT_TRUE(db.Box().OpenLog().tablesConverted.contains(path));
  // Conversion writes a new PersDue.dbf and keeps the old file under the $ name.
  EXPECT_TRUE(QFile::exists(db.OrgFolder() + "$PersDue.dbf")) << "the old file stays";
  TDbfTable t;
  t.Open(path, TOpenMode::Shared, true);
  // 26 is the field count the schema gives PersDue.dbf, so the converted file has all the current
  // fields.
  EXPECT_EQ(t.FieldCount(), 26);
  ASSERT_EQ(t.VisibleCount(), 2u);
  t.First();
  EXPECT_EQ(t.GetInt("InfoYear"), 2003);
  EXPECT_DOUBLE_EQ(t.GetNumber("INSURPART"), 100.5);
  EXPECT_EQ(t.GetString("CATCODE"), "НР");
  // A field added by conversion is left empty on the rows that are carried over.
  EXPECT_TRUE(t.IsEmpty("PrevIns"));
}

TEST(DataBoxFaults, LockedKeyCounterStopsTheOpening) {
  TTempDatabase db(1);
  db.Close();
  TDbfTable holder;
  holder.Open(db.OrgFolder() + "DBSet.dbf");
  // Holding a file lock on DBSet.dbf blocks the key counter for the whole opening.
  ASSERT_TRUE(holder.LockFile());
  TScriptedUserIo io;
  TDataBox box(io);
  // Set before Create so each locking attempt gives up after 100, instead of waiting long.
  box.DBSet().SetLockWait(100);
  try {
    box.Create(db.Options());
    FAIL() << "opened with a locked key counter";
  } catch (const TKvError& e) {
    EXPECT_TRUE(e.Text().startsWith("Ошибка открытия файлов базы данных. Путь ")) << e.Text().toStdString();
  }
  EXPECT_TRUE(io.Texts("error").contains("Не удалось обновить данные об уникальных ключах."))
      << io.Texts().join('\n').toStdString();
  holder.UnlockFile();
  holder.Close();
  // Nothing was lost: the next opening works and keys go on.
  db.Open();
  // The failed opening left the counter unchanged: with one person holding key 1, the next key is
  // 2.
  EXPECT_EQ(db.AddPersons(1), QList<qint64>{2});
}

// With the key counter locked, Append must fail before a row is added. The table goes back to
// Browse and still has one visible row.
TEST(DataBoxFaults, NoKeyNoRow) {
  TTempDatabase db(1);
  TDbfTable holder;
  holder.Open(db.OrgFolder() + "DBSet.dbf");
  ASSERT_TRUE(holder.LockFile());
  db.Box().DBSet().SetLockWait(100);
  TDbTable& pers = db.T("Dbf_PersInfo");
  try {
    pers.Append();
    FAIL() << "a row without a key";
  } catch (const TKvError& e) {
    EXPECT_EQ(e.Text(), "Ошибка генерации уникального ключа");
  }
  EXPECT_EQ(pers.State(), Dbf::TEditState::Browse);
  EXPECT_EQ(pers.VisibleCount(), 1u);
}

TEST(DataBoxFaults, BaseFolderThatCannotBeCreated) {
  QTemporaryDir tmp;
  // The settings use backslashes, and the texts below report the path in that form.
  WriteFile(tmp.path() + "/KVARIS.INI", "[Path]\r\nBasePath=/proc/kvaris-test/Base\\\r\n");
  TScriptedUserIo io;
  TDataBox box(io);
  TDataBoxOptions o;
  o.programFolder = tmp.path();
  o.programVersion = "1.0";
  try {
    box.Create(o);
    FAIL();
  } catch (const TKvError& e) {
    // The error text ends with the base path as the settings give it.
    EXPECT_EQ(e.Text(), "Ошибка открытия файлов базы данных. Путь \\proc\\kvaris-test\\Base\\");
  }
  EXPECT_TRUE(io.Texts("error").contains("Путь '\\proc\\kvaris-test\\Base\\' создать невозможно "))
      << io.Texts().join('\n').toStdString();
}

TEST(DataBoxFaults, UncleanEndWarnsAndRebuildsIndexes) {
  TTempDatabase db(1);
  db.Close();
  // A run killed by the system leaves TerminatedOk=0 behind.
  TIniFile ini(db.ProgramFolder() + "KVARIS.INI");
  ini.WriteBool("Options", "TerminatedOk", false);
  ini.Save();
  db.Open();
  ASSERT_EQ(db.Io().Texts("warning").size(), 1);
  EXPECT_TRUE(db.Io().Texts("warning")[0].startsWith("Предыдущий сеанс работы с программой завершен некорректно."));
  EXPECT_GE(db.Box().OpenLog().indexesBuilt.size(), 30);
  db.Close();
  // After a clean Close the flag is written back as true, so the next opening gives no warning.
  EXPECT_TRUE(TIniFile(db.ProgramFolder() + "KVARIS.INI").ReadBool("Options", "TerminatedOk", false));
}

// A temporary folder that cannot be made is named as such before anything
// else is said; the user may still go on.
TEST(DataBoxFaults, UnusableTemporaryFolderIsNamed) {
  QTemporaryDir tmp;
  // A plain file where the second case's folder should be, so that folder cannot be created
  // either.
  WriteFile(tmp.path() + "/afile", "x");
  const struct {
    const char* what;
    QString temp;
    const char* says;
  } cases[] = {
      {"cannot be made", "/proc/kvaris-test/Temp\\", "Путь к временным файлам '\\proc\\kvaris-test\\Temp\\' создать невозможно"},
      {"a file in its place", tmp.path() + "/afile", "afile\\' создать невозможно"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool goOn : {false, true}) {
      // A new database for every case and answer, so one run's settings and messages do not leak
      // into the next.
      TTempDatabase db(1);
      db.Close();
      TIniFile ini(db.ProgramFolder() + "KVARIS.INI");
      ini.WriteString("Path", "TempPath", c.temp);
      ini.Save();
      TScriptedUserIo io;
      // The scripted user answers the one question: go on, or stop the opening.
      io.answers = {goOn};
      TDataBox box(io);
      bool opened = true;
      try {
        box.Create(db.Options());
      } catch (const TKvError& e) {
        opened = false;
        // Create must succeed only when the answer was to go on.
        if (goOn) ADD_FAILURE() << e.Text().toStdString() << "\n" << io.Texts().join('\n').toStdString();
      }
      ASSERT_FALSE(io.Texts("ask").isEmpty()) << io.Texts().join('\n').toStdString();
      // The first question names the path that failed, before anything else is said.
      EXPECT_TRUE(io.Texts("ask").first().contains(QString::fromUtf8(c.says))) << io.Texts("ask").first().toStdString();
      EXPECT_EQ(opened, goOn);
      if (!goOn) {
        const QStringList errors = io.Texts("error");
        ASSERT_FALSE(errors.isEmpty());
        // On refusal, the first error names the TempPath setting rather than the generic opening
        // error.
        EXPECT_TRUE(errors.first().contains("TempPath")) << errors.first().toStdString();
        EXPECT_FALSE(errors.first().startsWith("Ошибка открытия файлов базы данных")) << errors.first().toStdString();
      }
    }
  }
}
