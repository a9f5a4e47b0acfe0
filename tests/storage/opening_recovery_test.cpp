// What the opening of the database finishes or refuses after a run was
// killed or a file was damaged: unfinished pack rows, a restore stopped
// half-way, archives left half written, a table shorter than its header.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>

#include "platform/dbf/dbf_table.h"
#include "storage/db_maintenance.h"
#include "storage/folder_rules.h"
#include "storage/run_leftovers.h"
#include "storage/run_lock.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A pack row as forming writes it, then its document rows.
void PackRow(TTempDatabase& db, int number, int docsInPack, bool withFile, const QList<qint64>& persons) {
  TDbTable& p = db.T("Dbf_Packs");
  p.Append();
  p.SetNumber("UNIQNUM", 100 + number);
  p.SetNumber("INFOYEAR", 2010);
  p.SetNumber("PACKNUM", number);
  p.SetString("DOCTYPE", QString::fromUtf8("АНКТ"));
  p.SetBool("LOADED", false);
  p.SetNumber("DOCSINPACK", docsInPack);
  if (withFile) {
    p.SetRaw("FILEDATA", QByteArray("stored file"));
    p.SetString("FILENAME", QStringLiteral("PFR-%1").arg(number));
  }
  p.Post();
  TDbTable& e = db.T("Dbf_ExpPack");
  for (qint64 person : persons) {
    e.Append();
    e.SetNumber("UNIQLEV1", double(person));
    e.SetNumber("InfoYear", 2010);
    e.SetBool("Loaded", false);
    e.SetNumber("PACKNUM", number);
    e.SetString("DOCTYPE", QString::fromUtf8("АНКТ"));
    e.Post();
  }
}

// (pack number, person) of every live document row, read with a cursor of
// our own.
QList<QPair<int, qint64>> DocumentRows(const QString& orgFolder) {
  TDbfTable t;
  t.Open(QDir(orgFolder).filePath("ExpPack.dbf"), TOpenMode::Shared, true);
  QList<QPair<int, qint64>> rows;
  for (t.First(); !t.Eof(); t.Next()) rows << qMakePair(int(t.GetInt("PACKNUM")), t.GetInt("UNIQLEV1"));
  std::sort(rows.begin(), rows.end());
  return rows;
}

QList<int> PackNumbers(const QString& orgFolder) {
  TDbfTable t;
  t.Open(TFolderRules::FindFile(orgFolder, "Packs.DBF"), TOpenMode::Shared, true);
  QList<int> numbers;
  for (t.First(); !t.Eof(); t.Next()) numbers << int(t.GetInt("PACKNUM"));
  return numbers;
}

}  // namespace

TEST(OpeningRecovery, UnfinishedPackRowsGoWithTheirDocumentsAndOnlyThose) {
  TTempDatabase db(6);
  PackRow(db, 1, 2, true, {1, 2});   // whole
  PackRow(db, 2, 0, false, {3, 4});  // killed between its documents and its file
  PackRow(db, 3, 0, false, {});      // killed before its documents
  PackRow(db, 4, 1, false, {5});     // whole, its file could not be stored: stays
  db.Reopen();
  EXPECT_EQ(db.Box().OpenLog().packsRemoved,
            (QStringList{QString::fromUtf8("2010 №2 АНКТ: документов 2"), QString::fromUtf8("2010 №3 АНКТ: документов 0")}));
  EXPECT_EQ(PackNumbers(db.OrgFolder()), (QList<int>{1, 4}));
  EXPECT_EQ(DocumentRows(db.OrgFolder()), (QList<QPair<int, qint64>>{{1, 1}, {1, 2}, {4, 5}}));
  ASSERT_FALSE(db.Io().Texts("warning").isEmpty());
  EXPECT_TRUE(db.Io().Texts("warning").last().contains(QString::fromUtf8("Незавершенные пачки удалены")));
}

TEST(OpeningRecovery, APackBeingFormedByAnotherCopyIsLeftAlone) {
  TTempDatabase db(2);
  PackRow(db, 1, 0, false, {1});
  db.Close();
  // Another copy forming: it holds the organisation's run lock.
  QProcess other;
  other.start("/usr/bin/python3",
              {"-c",
               "import fcntl, os, sys, time\n"
               "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT)\n"
               "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 0)\n"
               "print('held', flush=True)\n"
               "time.sleep(60)\n",
               QDir(db.OrgFolder()).filePath(TRunLock::kFileName)});
  ASSERT_TRUE(other.waitForReadyRead(20000));
  EXPECT_EQ(TRunLock::TryTake(db.OrgFolder()), nullptr);
  db.Open();
  EXPECT_EQ(PackNumbers(db.OrgFolder()), QList<int>{1}) << "its pack is being formed";
  EXPECT_TRUE(db.Box().OpenLog().packsRemoved.isEmpty());
  other.kill();
  other.waitForFinished();
  db.Reopen();
  EXPECT_EQ(PackNumbers(db.OrgFolder()), QList<int>{});
}

TEST(OpeningRecovery, ARestoreKilledHalfWayIsPutBack) {
  TTempDatabase db(3);
  db.Close();
  const QString org = db.OrgFolder();
  const QByteArray persons = ReadFile(org + "PersInf.dbf"), stage = ReadFile(org + "Stage.dbf");
  // The swap stopped after the old tables left and one new one came in.
  const QString replaced = db.BaseFolder() + TRunLeftovers::kReplacedPrefix + "abc123/";
  QDir().mkpath(replaced);
  ASSERT_TRUE(TRunLeftovers::WriteNote(replaced, TRunLeftovers::kPlanFile,
                                       QDir::cleanPath(org) + "\nPersInf.dbf\nStage.dbf"));
  ASSERT_TRUE(QFile::rename(org + "PersInf.dbf", replaced + "PersInf.dbf"));
  ASSERT_TRUE(QFile::rename(org + "Stage.dbf", replaced + "Stage.dbf"));
  ASSERT_TRUE(TRunLeftovers::WriteNote(replaced, TRunLeftovers::kMovedFile));
  WriteFile(org + "PersInf.dbf", "half of a restored table");
  // A finished one, an unpacked archive, and an archive being written.
  const QString done = db.BaseFolder() + TRunLeftovers::kReplacedPrefix + "def456/";
  QDir().mkpath(done);
  ASSERT_TRUE(TRunLeftovers::WriteNote(done, TRunLeftovers::kDoneFile));
  WriteFile(done + "PersInf.dbf", "old");
  const QString unpacked = db.BaseFolder() + TRunLeftovers::kUnpackedPrefix + "ghi789/";
  QDir().mkpath(unpacked);
  WriteFile(unpacked + "PersInf.dbf", "copy");
  const QString archives = db.ProgramFolder() + "Backup/Org1/";
  QDir().mkpath(archives);
  WriteFile(archives + "25121430.zip.a1B2c3", "half");
  WriteFile(archives + "25121431.zip", "a real archive");

  db.Open();
  EXPECT_EQ(ReadFile(org + "PersInf.dbf"), persons);
  EXPECT_EQ(ReadFile(org + "Stage.dbf"), stage);
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 3u);
  EXPECT_EQ(db.Box().OpenLog().leftoversRemoved.size(), 4) << db.Box().OpenLog().leftoversRemoved.join('\n').toStdString();
  EXPECT_TRUE(QDir(db.BaseFolder()).entryList({".kvaris-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
  EXPECT_FALSE(QFile::exists(archives + "25121430.zip.a1B2c3"));
  EXPECT_TRUE(QFile::exists(archives + "25121431.zip"));
}

TEST(OpeningRecovery, ATableShorterThanItsHeaderIsNeverShownShortSilently) {
  TTempDatabase db(5);
  db.Close();
  const QString path = db.OrgFolder() + "PersInf.dbf";
  QByteArray bytes = ReadFile(path);
  const int headerLength = quint8(bytes[8]) | (quint8(bytes[9]) << 8);
  const int recordLength = quint8(bytes[10]) | (quint8(bytes[11]) << 8);
  bytes.truncate(headerLength + 3 * recordLength + 7);  // three whole records and a piece
  WriteFile(path, bytes);

  // Declined: the database does not open, and the message says why.
  db.Io().answers = {false};
  EXPECT_THROW(db.Open(), TKvError);
  const QStringList errors = db.Io().Texts("error");
  ASSERT_FALSE(errors.isEmpty());
  EXPECT_TRUE(errors.first().contains(QString::fromUtf8("Таблица PersInf.dbf повреждена: в заголовке записей 5, в файле только 3")))
      << errors.first().toStdString();
  EXPECT_EQ(ReadFile(path), bytes) << "nothing is changed without the user's word";

  // Agreed: the table keeps its whole records and the check runs.
  db.Io().messages.clear();
  db.Io().answers = {true};
  db.Open();
  EXPECT_EQ(db.Box().OpenLog().tablesRepaired, QStringList{path});
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 3u);
  EXPECT_TRUE(db.Io().Texts("info").contains(QString::fromUtf8("Автокорректировка БД успешно завершена !")));
}

TEST(OpeningRecovery, MemoFilesAreNamedWithTheTablesExtensionCase) {
  TTempDatabase db(1);
  const QStringList files = QDir(db.OrgFolder()).entryList(QDir::Files);
  EXPECT_TRUE(files.contains("Packs.DBF"));
  EXPECT_TRUE(files.contains("Packs.DBT")) << files.join(' ').toStdString();
  EXPECT_FALSE(files.contains("Packs.dbt"));
  // Every memo file beside its table, spelled with the table's extension case.
  for (const QString& dir : {db.OrgFolder(), db.CodesFolder(), db.BaseFolder()}) {
    for (const QFileInfo& memo : QDir(dir).entryInfoList({"*.dbt"}, QDir::Files)) {
      const QString ext = memo.suffix() == "DBT" ? "DBF" : "dbf";
      EXPECT_TRUE(QFile::exists(memo.absolutePath() + "/" + memo.completeBaseName() + "." + ext))
          << memo.absoluteFilePath().toStdString();
    }
  }
  // A foreign reader on a case-sensitive file system: every table reads,
  // and a table with memo fields finds its memo under the spelling that
  // python's dbf package looks for (the table's extension case).
  if (QProcess::execute("/usr/bin/python3", {"-c", "import dbfread"}) == 0) {
    QProcess p;
    p.start("/usr/bin/python3",
            {"-c",
             "import sys, os, dbfread\n"
             "bad = []\n"
             "for d in sys.argv[1:]:\n"
             "  for f in sorted(os.listdir(d)):\n"
             "    stem, ext = os.path.splitext(f)\n"
             "    if ext.lower() != '.dbf': continue\n"
             "    t = dbfread.DBF(os.path.join(d, f), encoding='cp866', char_decode_errors='replace')\n"
             "    n = len(list(t))\n"
             "    if any(x.type == 'M' for x in t.fields):\n"
             "      memo = stem + ('.DBT' if ext == '.DBF' else '.dbt')\n"
             "      if not os.path.exists(os.path.join(d, memo)): bad.append(f + ' without ' + memo)\n"
             "print('\\n'.join(bad))\n",
             db.OrgFolder(), db.CodesFolder(), db.BaseFolder()});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QString());
  }
  // An existing lower-case memo is still found.
  db.Close();
  ASSERT_TRUE(QFile::rename(db.OrgFolder() + "Packs.DBT", db.OrgFolder() + "Packs.dbt"));
  db.Open();
  db.T("Dbf_Packs").Append();
  db.T("Dbf_Packs").SetNumber("UNIQNUM", 7);
  db.T("Dbf_Packs").SetRaw("FILEDATA", QByteArray("file"));
  db.T("Dbf_Packs").Post();
  EXPECT_EQ(db.T("Dbf_Packs").GetRaw("FILEDATA"), QByteArray("file"));
  EXPECT_FALSE(QFile::exists(db.OrgFolder() + "Packs.DBT"));
}
