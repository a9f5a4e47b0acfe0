#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>

#include "platform/dbf/dbf_table.h"
#include "storage/data_box.h"
#include "storage/db_set.h"
#include "storage/folder_rules.h"
#include "storage/schema.h"
#include "storage/table_convert.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// A bare organisation folder with the counted tables and the given
// largest person key.
class DBSetTest : public ::testing::Test {
protected:
  QTemporaryDir tmp;
  QString org;
  TDBSet set;

  void SetUp() override {
    org = tmp.path() + "/Org1/";
    QDir().mkpath(org);
    for (int kind = 0; kind < TDBSet::kKindCount; ++kind) {
      const TTableDef* def = TSchema::FindByFile(TDBSet::CountedFile(kind));
      TDbfTable::Create(org + def->fileName, def->fields);
      TDbfTable t;
      t.Open(org + def->fileName, TOpenMode::Exclusive);
      t.CreateTags(def->tags);
    }
    set.SetFolder(org);
    set.SetLockWait(200);
  }

  void AddRows(int kind, std::initializer_list<qint64> keys) {
    TDbfTable t;
    t.Open(org + TDBSet::CountedFile(kind));
    for (qint64 k : keys) {
      t.Append();
      t.SetNumber("UniqNum", double(k));
      t.Post();
    }
  }

  void SetCounter(const QString& field, qint64 value) {
    TDbfTable t;
    t.Open(org + "DBSet.dbf");
    t.First();
    t.Edit();
    t.SetNumber(field, double(value));
    t.Post();
  }

  qint64 Key(int kind) {
    qint64 k = -1;
    EXPECT_TRUE(set.GenerateKey(kind, k)) << set.LastError().toStdString();
    return k;
  }
};

}  // namespace

TEST_F(DBSetTest, MissingFileGivesOneMoreThanTheLargestKey) {
  AddRows(TDBSet::kPersInfo, {3, 17, 5});
  AddRows(TDBSet::kStage, {40});
  AddRows(TDBSet::kPayChg, {2});
  EXPECT_FALSE(QFile::exists(org + "DBSet.dbf"));
  EXPECT_EQ(Key(TDBSet::kPersInfo), 18);
  EXPECT_EQ(Key(TDBSet::kPersInfo), 19);
  EXPECT_EQ(Key(TDBSet::kStage), 41);
  EXPECT_EQ(Key(TDBSet::kPayChg), 3);
  EXPECT_EQ(Key(TDBSet::kPacks), 1);

  // Deleted while no copy runs: the next keys still follow the tables.
  ASSERT_TRUE(QFile::remove(org + "DBSet.dbf"));
  AddRows(TDBSet::kPersInfo, {19});
  TDBSet fresh;
  fresh.SetFolder(org);
  qint64 k = 0;
  ASSERT_TRUE(fresh.GenerateKey(TDBSet::kPersInfo, k));
  EXPECT_EQ(k, 20);
  ASSERT_TRUE(fresh.GenerateKey(TDBSet::kStage, k));
  EXPECT_EQ(k, 41);
}

TEST_F(DBSetTest, CountersAreRaisedNeverLowered) {
  AddRows(TDBSet::kPersInfo, {10});
  AddRows(TDBSet::kOrgDue, {4});
  ASSERT_TRUE(set.RefreshCounters());
  SetCounter("UPersInfo", 2);   // lower than the table's largest key
  SetCounter("UOrgDue", 100);   // higher: stays
  ASSERT_TRUE(set.RefreshCounters());
  EXPECT_EQ(set.StoredCounter(TDBSet::kPersInfo), 11);
  EXPECT_EQ(set.StoredCounter(TDBSet::kOrgDue), 100);
  EXPECT_EQ(Key(TDBSet::kOrgDue), 100);
}

TEST_F(DBSetTest, AnotherCopysWriteMakesTheCounterLookAtTheTables) {
  EXPECT_EQ(Key(TDBSet::kPersInfo), 1);
  // Another copy appends a person with a key of its own and writes the
  // counter file (its LastAccess differs from ours).
  AddRows(TDBSet::kPersInfo, {50});
  TDBSet other;
  other.SetFolder(org);
  ASSERT_TRUE(other.StampVersion("9.9"));
  EXPECT_EQ(Key(TDBSet::kPersInfo), 51);
}

TEST_F(DBSetTest, TenFieldFileIsConverted) {
  Dbf::TFieldList ten = TSchema::DBSet().fields.mid(0, 10);  // without UPayChg
  TDbfTable::Create(org + "DBSet.dbf", ten);
  {
    TDbfTable t;
    t.Open(org + "DBSet.dbf");
    t.Append();
    t.SetString("Version", "2.5.1");
    t.SetNumber("PackYear", 2004);
    t.SetNumber("PackNum", 12);
    t.SetNumber("UPersInfo", 300);
    t.SetNumber("UPacks", 7);
    t.Post();
  }
  EXPECT_EQ(Key(TDBSet::kPersInfo), 300);
  EXPECT_EQ(Key(TDBSet::kPayChg), 1);
  TDbfTable t;
  t.Open(org + "DBSet.dbf", TOpenMode::Shared, true);
  EXPECT_EQ(t.FieldCount(), 11);
  t.First();
  EXPECT_EQ(t.GetString("Version"), "2.5.1");
  EXPECT_EQ(t.GetInt("PackYear"), 2004);
  EXPECT_EQ(t.GetInt("PackNum"), 12);
  EXPECT_EQ(t.GetInt("UPersInfo"), 301);
  EXPECT_EQ(t.GetInt("UPacks"), 7);
  EXPECT_FALSE(QFile::exists(org + "$DBSet.dbf")) << "the moved file is removed";
}

TEST_F(DBSetTest, LockedFileGivesNoKeyAndChangesNothing) {
  ASSERT_TRUE(set.RefreshCounters());
  const qint64 before = set.StoredCounter(TDBSet::kPersInfo);
  TDbfTable holder;
  holder.Open(org + "DBSet.dbf");
  ASSERT_TRUE(holder.LockFile());
  qint64 k = 0;
  EXPECT_FALSE(set.GenerateKey(TDBSet::kPersInfo, k));
  EXPECT_FALSE(set.RefreshCounters());
  holder.UnlockFile();
  EXPECT_EQ(set.StoredCounter(TDBSet::kPersInfo), before);
  EXPECT_EQ(Key(TDBSet::kPersInfo), before);
}

TEST_F(DBSetTest, VersionStamp) {
  EXPECT_EQ(set.ReadVersion(), "");
  ASSERT_TRUE(set.StampVersion("2.5.9"));
  EXPECT_EQ(set.ReadVersion(), "2.5.9");
  ASSERT_TRUE(set.StampVersion("2.5.10"));
  EXPECT_EQ(set.ReadVersion(), "2.5.10");
  int year = -1, num = -1;
  ASSERT_TRUE(set.WritePackPair(2007, 15));
  ASSERT_TRUE(set.ReadPackPair(year, num));
  EXPECT_EQ(year, 2007);
  EXPECT_EQ(num, 15);
}

TEST(Versions, CompareNumberByNumber) {
  struct {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"2.5.9", "2.5.10", -1},  {"2.5.10", "2.5.9", 1},   {"2.5.8.410", "2.5.8.410", 0},
      {"2.5.8", "2.5.8.1", -1}, {"2.5.8.0", "2.5.8", 0},  {"", "2.5.8", -1},
      {"2.5.8", "", 1},         {"2.5.8a", "2.5.8A", 0},  {"2.5.8a", "2.5.8b", -1},
      {"10.0", "9.9", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TDataBox::CompareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(Versions, OpeningStampedByAnotherVersion) {
  TTempDatabase db(1, "2.5.9");
  db.Close();
  // A newer program opens the 2.5.9 database without asking and stamps it.
  {
    TScriptedUserIo io;
    TDataBox box(io);
    TDataBoxOptions o = db.Options();
    o.programVersion = "2.5.10";
    box.Create(o);
    EXPECT_TRUE(io.Texts("ask").isEmpty()) << io.Texts("ask").join('\n').toStdString();
    EXPECT_EQ(box.DBSet().ReadVersion(), "2.5.10");
    box.Finish();
  }
  // The older program is warned; answering No leaves the database alone.
  {
    TScriptedUserIo io;
    io.answers = {false};
    TDataBox box(io);
    TDataBoxOptions o = db.Options();
    o.programVersion = "2.5.9";
    EXPECT_THROW(box.Create(o), TKvError);
    ASSERT_EQ(io.Texts("ask").size(), 1);
    EXPECT_TRUE(io.Texts("ask")[0].startsWith("Внимание!!!\r\nВерсия Базы Данных старше версии программы."));
    EXPECT_EQ(box.DBSet().ReadVersion(), "2.5.10");
  }
}

// Run by KeysFromTwoProcesses in a child process; skipped otherwise.
TEST(DBSetWorker, HandOutKeys) {
  const QString folder = QString::fromLocal8Bit(qgetenv("KVARIS_KEY_FOLDER"));
  if (folder.isEmpty()) GTEST_SKIP() << "started by KeysFromTwoProcesses only";
  const int count = qEnvironmentVariableIntValue("KVARIS_KEY_COUNT");
  // All copies start handing out keys at the same moment.
  const QString go = QString::fromLocal8Bit(qgetenv("KVARIS_KEY_GO"));
  while (!go.isEmpty() && !QFile::exists(go)) QThread::usleep(200);
  TDBSet set;
  set.SetFolder(folder);
  set.SetLockWait(60000);
  set.KeepOpen(qEnvironmentVariableIntValue("KVARIS_KEY_KEEP") != 0);
  QFile out(QString::fromLocal8Bit(qgetenv("KVARIS_KEY_OUT")));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  TDbfTable pers;
  pers.Open(folder + "PersInf.dbf");
  for (int i = 0; i < count; ++i) {
    qint64 k = 0;
    ASSERT_TRUE(set.GenerateKey(TDBSet::kPersInfo, k)) << set.LastError().toStdString();
    out.write(QByteArray::number(k) + '\n');
    // Every tenth key is used for a row, so that the tables grow while the
    // other copy counts.
    if (i % 10 == 0) {
      pers.Append();
      pers.SetNumber("UniqNum", double(k));
      pers.Post();
    }
  }
}

// Starts `copies` worker processes handing out `count` keys each in
// `folder` and returns every key they reported.
QList<qint64> KeysFromProcesses(const QString& folder, const QString& outDir, int copies, int count,
                                QList<bool> keepOpen = {}) {
  QList<QProcess*> procs;
  for (int p = 0; p < copies; ++p) {
    auto* proc = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVARIS_KEY_FOLDER", folder);
    env.insert("KVARIS_KEY_COUNT", QString::number(count));
    env.insert("KVARIS_KEY_OUT", outDir + QStringLiteral("/keys%1.txt").arg(p));
    env.insert("KVARIS_KEY_GO", outDir + "/go");
    env.insert("KVARIS_KEY_KEEP", keepOpen.value(p) ? "1" : "0");
    proc->setProcessEnvironment(env);
    proc->setProcessChannelMode(QProcess::ForwardedChannels);
    proc->start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=DBSetWorker.HandOutKeys"});
    EXPECT_TRUE(proc->waitForStarted());
    procs << proc;
  }
  QThread::msleep(300);  // let every copy reach its starting line
  QFile(outDir + "/go").open(QIODevice::WriteOnly);
  for (QProcess* proc : procs) {
    EXPECT_TRUE(proc->waitForFinished(600000));
    EXPECT_EQ(proc->exitCode(), 0);
    delete proc;
  }
  QList<qint64> keys;
  for (int p = 0; p < copies; ++p) {
    QFile f(outDir + QStringLiteral("/keys%1.txt").arg(p));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray& line : f.readAll().split('\n'))
      if (!line.isEmpty()) keys << line.toLongLong();
  }
  return keys;
}

TEST_F(DBSetTest, KeysFromTwoProcesses) {
  const int count = 1000;
  const QList<qint64> keys = KeysFromProcesses(org, tmp.path(), 2, count);
  EXPECT_EQ(keys.size(), 2 * count);
  EXPECT_EQ(QSet<qint64>(keys.begin(), keys.end()).size(), 2 * count) << "a key was handed out twice";
}

// Copies that start together on a folder without DBSet.dbf all try to
// create it; exactly one file must win and no key may be lost or doubled.
TEST_F(DBSetTest, CopiesCreatingTheCounterAtOnceShareOneFile) {
  const int copies = 3, count = 20;
  for (int round = 0; round < 6; ++round) {
    QFile::remove(org + "DBSet.dbf");
    const QString out = tmp.path() + QStringLiteral("/round%1").arg(round);
    QDir().mkpath(out);
    const QList<qint64> keys = KeysFromProcesses(org, out, copies, count);
    ASSERT_EQ(keys.size(), copies * count) << "round " << round;
    ASSERT_EQ(QSet<qint64>(keys.begin(), keys.end()).size(), copies * count) << "round " << round;
    EXPECT_TRUE(QDir(org).entryList({"~DBSet*"}).isEmpty()) << "a private file was left behind";
  }
}

// Copies keeping the counter open between keys (a load or an import
// running) beside copies that open it for each key.
TEST_F(DBSetTest, KeysFromCopiesKeepingTheCounterOpen) {
  const struct {
    const char* name;
    QList<bool> keep;
  } cases[] = {{"both kept open", {true, true}}, {"one kept open", {true, false}}, {"three kept open", {true, true, true}}};
  int round = 0;
  for (const auto& c : cases) {
    const QString out = tmp.path() + QStringLiteral("/kept%1").arg(round++);
    QDir().mkpath(out);
    const int count = 500;
    const QList<qint64> keys = KeysFromProcesses(org, out, int(c.keep.size()), count, c.keep);
    ASSERT_EQ(keys.size(), c.keep.size() * count) << c.name;
    EXPECT_EQ(QSet<qint64>(keys.begin(), keys.end()).size(), c.keep.size() * count)
        << c.name << ": a key was handed out twice";
  }
}

// A counter kept open goes on from whatever another copy does to the file
// between two keys.
TEST_F(DBSetTest, KeptOpenCounterFollowsOtherCopies) {
  const struct {
    const char* name;
    std::function<void()> between;
    qint64 next;  // the kept counter's next person key
  } cases[] = {
      {"another copy takes keys", [this] {
         TDBSet other;
         other.SetFolder(org);
         qint64 k = 0;
         for (int i = 0; i < 3; ++i) other.GenerateKey(TDBSet::kPersInfo, k);
       }, 5},
      {"another copy writes rows and the counter", [this] {
         AddRows(TDBSet::kPersInfo, {40});
         TDBSet other;
         other.SetFolder(org);
         other.StampVersion("9.9");
       }, 41},
      // The file is replaced: the kept one is orphaned and must not be used.
      {"the file is made anew", [this] {
         QFile::remove(org + "DBSet.dbf");
         TDbfTable::Create(org + "DBSet.dbf", TSchema::DBSet().fields);
         TDbfTable t;
         t.Open(org + "DBSet.dbf");
         t.Append();
         t.SetNumber("UPersInfo", 700);
         t.Post();
       }, 700},
      {"the file is replaced by a renamed copy", [this] {
         QFile::copy(org + "DBSet.dbf", org + "new.dbf");
         {
           TDbfTable t;
           t.Open(org + "new.dbf");
           t.First();
           t.Edit();
           t.SetNumber("UPersInfo", 90);
           t.Post();
         }
         ASSERT_EQ(std::rename(QFile::encodeName(org + "new.dbf").constData(),
                               QFile::encodeName(org + "DBSet.dbf").constData()), 0);
       }, 90},
  };
  for (const auto& c : cases) {
    QFile::remove(org + "DBSet.dbf");
    QDir(org).removeRecursively();
    SetUp();
    set.KeepOpen(true);
    EXPECT_EQ(Key(TDBSet::kPersInfo), 1) << c.name;
    ASSERT_TRUE(set.KeptOpen());
    c.between();
    EXPECT_EQ(Key(TDBSet::kPersInfo), c.next) << c.name;
    EXPECT_EQ(Key(TDBSet::kPersInfo), c.next + 1) << c.name;
    set.KeepOpen(false);
    EXPECT_EQ(set.StoredCounter(TDBSet::kPersInfo), c.next + 2) << c.name;
  }
}

TEST_F(DBSetTest, KeptOpenCounterWaitsForTheLockLikeAnyOther) {
  set.KeepOpen(true);
  EXPECT_EQ(Key(TDBSet::kPersInfo), 1);
  TDbfTable holder;
  holder.Open(org + "DBSet.dbf");
  ASSERT_TRUE(holder.LockFile());
  qint64 k = 0;
  EXPECT_FALSE(set.GenerateKey(TDBSet::kPersInfo, k));
  holder.UnlockFile();
  EXPECT_EQ(Key(TDBSet::kPersInfo), 2);
  // Nothing is held locked between keys: another cursor can lock at once.
  ASSERT_TRUE(holder.LockFile(0));
  holder.UnlockFile();
}

// LastAccess is local time in days since 30.12.1899, as other copies of
// the program read it; a key taken now stamps now.
TEST_F(DBSetTest, KeyStampsLocalNow) {
  for (const bool kept : {false, true}) {
    set.KeepOpen(kept);
    const double before = TDBSet::ToDayCount(QDateTime::currentDateTime());
    Key(TDBSet::kStage);
    const double after = TDBSet::ToDayCount(QDateTime::currentDateTime());
    TDbfTable t;
    t.Open(org + "DBSet.dbf", TOpenMode::Shared, true);
    t.First();
    const double stamped = t.GetNumber("LastAccess");
    // A stamp is moved forward by 1e-8 when the stored one is not older.
    EXPECT_GE(stamped, before - 1e-7) << "kept open: " << kept;
    EXPECT_LE(stamped, after + 1e-7) << "kept open: " << kept;
  }
}
