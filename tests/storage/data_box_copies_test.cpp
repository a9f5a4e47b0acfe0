// Two copies of the program on one database, as two real processes: a copy
// that starts while another runs leaves the running copy's files alone.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sys/stat.h>

#include "platform/ini_file.h"
#include "storage/data_box.h"
#include "support/scripted_user_io.h"
#include "support/temp_database.h"

namespace {

// Waits for a file another process creates; false when it never comes.
bool WaitForFile(const QString& path, QProcess* proc = nullptr) {
  // Polls every 20 ms for up to 120 seconds. When a process is given and it has already exited,
  // the wait ends at once with false, so a holder that skipped or crashed fails the test quickly
  // instead of after the full timeout.
  QDeadlineTimer deadline(120000);
  while (!QFile::exists(path)) {
    if (deadline.hasExpired() || (proc && proc->state() == QProcess::NotRunning)) return false;
    QThread::msleep(20);
  }
  return true;
}

// Returns the file's inode number, or 0 when stat fails. The tests compare inodes to tell a file
// left in place from one deleted and written again under the same name.
quint64 Inode(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

}  // namespace

// The running copy; started by the tests below with the environment set.
TEST(DataBoxCopyWorker, HoldsTheDatabaseOpen) {
  // The variable is set only by StartHolder, so in an ordinary run of the test program this test
  // skips itself and does nothing.
  const QString program = QString::fromLocal8Bit(qgetenv("KVARIS_HOLD_PROGRAM"));
  if (program.isEmpty()) GTEST_SKIP() << "started by the DataBoxCopies tests only";
  const QString ready = QString::fromLocal8Bit(qgetenv("KVARIS_HOLD_READY"));
  const QString quit = QString::fromLocal8Bit(qgetenv("KVARIS_HOLD_QUIT"));
  TScriptedUserIo io;
  TDataBox box(io);
  TDataBoxOptions o;
  o.programFolder = program;
  o.programVersion = QStringLiteral("2.5.8.410");
  box.Create(o);
  TDbTable& pers = box.Get("Dbf_PersInfo");
  // Counted before the wait, so the last check can add this copy's own new person and the number
  // of persons the parent says it adds in KVARIS_HOLD_OTHERS.
  const quint32 before = pers.VisibleCount();
  // Creating the empty ready file tells the parent that the database is open. StartHolder blocks
  // until this file appears.
  QFile(ready).open(QIODevice::WriteOnly);
  // Blocks until the parent creates the quit file, which it does only after the second copy has
  // opened the database, added its person and closed it.
  ASSERT_TRUE(WaitForFile(quit));
  // The other copy has come and gone; this one still works on its indexes.
  pers.Append();
  pers.SetString("FAM", QStringLiteral("ААА ПОСЛЕ"));
  pers.Post();
  // With the FIO tag, a surname beginning with ААА sorts before the ФАМИЛИЯn rows. First landing
  // on it shows that this copy's index files still exist and are kept current after the other
  // copy's opening.
  pers.SetTag("FIO");
  pers.First();
  EXPECT_EQ(pers.GetString("FAM"), QStringLiteral("ААА ПОСЛЕ"));
  const quint32 others = quint32(qEnvironmentVariableIntValue("KVARIS_HOLD_OTHERS"));
  EXPECT_EQ(pers.VisibleCount(), before + 1 + others) << "this copy's and the other copy's new persons";
  // The worker's EXPECT results reach the parent only through the exit code that StopHolder
  // checks.
  box.Finish();
}

class DataBoxCopies : public ::testing::Test {
protected:
  // Starts this same test binary again, found through /proc/self/exe and filtered to the worker
  // test. The folder and the signal-file paths are passed in the environment. othersAdding is how
  // many persons the parent will add while the holder runs.
  void StartHolder(int othersAdding = 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KVARIS_HOLD_PROGRAM", db.ProgramFolder());
    env.insert("KVARIS_HOLD_READY", signals_.path() + "/ready");
    env.insert("KVARIS_HOLD_QUIT", signals_.path() + "/quit");
    env.insert("KVARIS_HOLD_OTHERS", QString::number(othersAdding));
    holder.setProcessEnvironment(env);
    // Forwarded channels put the child's gtest output into this test's log, so a failure inside
    // the holder is visible.
    holder.setProcessChannelMode(QProcess::ForwardedChannels);
    holder.start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=DataBoxCopyWorker.HoldsTheDatabaseOpen"});
    ASSERT_TRUE(holder.waitForStarted());
    // Because the holder process is passed in, the wait returns false if the child exits before
    // the ready file appears, for example when it fails to open the database.
    ASSERT_TRUE(WaitForFile(signals_.path() + "/ready", &holder)) << "the first copy did not open the database";
  }
  void StopHolder() {
    // The quit file releases the worker. A normal exit with code 0 is required, because that is
    // how the worker's own failed expectations are reported here.
    QFile(signals_.path() + "/quit").open(QIODevice::WriteOnly);
    ASSERT_TRUE(holder.waitForFinished(120000));
    EXPECT_EQ(holder.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(holder.exitCode(), 0) << "the first copy failed";
  }
  void TearDown() override {
    // When an ASSERT ends a test while the holder still runs, the quit file lets it finish, so no
    // child process outlives the fixture.
    if (holder.state() != QProcess::NotRunning) {
      QFile(signals_.path() + "/quit").open(QIODevice::WriteOnly);
      holder.waitForFinished(120000);
    }
  }

  // Three persons at the start. Each of the first test's two rounds adds one person in the holder
  // and one in the second copy, so the final count is 3 + 2 × 2 = 7.
  TTempDatabase db{3};
  QTemporaryDir signals_;
  QProcess holder;
};

TEST_F(DataBoxCopies, SecondCopyLeavesTheRunningCopysIndexFiles) {
  // Each case sets up one condition that, with no other copy running, makes the opening drop the
  // index files. warned says whether the unclean-end warning is expected.
  struct {
    const char* what;
    void (*prepare)(TIniFile& ini);
    bool warned;
  } cases[] = {
      {"unclean end", [](TIniFile& ini) { ini.WriteBool("Options", "TerminatedOk", false); }, true},
      {"program changed", [](TIniFile& ini) {
         ini.WriteBool("Options", "TerminatedOk", true);
         ini.WriteString("Options", "ExeVersion", "2.5.7.1");
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The parent closes first, so the holder starts as the only copy and the reopening below is
    // the second copy.
    db.Close();
    StartHolder(1);
    const QString nsx = db.OrgFolder() + "PersInf.nsx";
    // Recorded while the holder has the file open. The same inode after the reopening proves the
    // file was neither removed nor rebuilt.
    const quint64 inode = Inode(nsx);
    ASSERT_NE(inode, 0u);
    {
      // Written in its own scope, so the settings are saved before Open reads them.
      TIniFile ini(db.ProgramFolder() + "KVARIS.INI");
      c.prepare(ini);
      ini.Save();
    }
    // Clears earlier messages, so the counts below see only this opening.
    db.Io().messages.clear();
    ASSERT_NO_THROW(db.Open()) << db.Io().Texts().join('\n').toStdString();
    // Only the unclean end produces a warning. The changed program version opens without one.
    EXPECT_EQ(db.Io().Texts("warning").size(), c.warned ? 1 : 0);
    EXPECT_TRUE(db.Io().Texts("error").isEmpty()) << db.Io().Texts("error").join('\n').toStdString();
    const TOpenLog& log = db.Box().OpenLog();
    EXPECT_TRUE(log.otherCopyRunning);
    EXPECT_EQ(log.indexFilesDropped, 0);
    EXPECT_TRUE(log.indexesBuilt.isEmpty()) << log.indexesBuilt.join('\n').toStdString();
    EXPECT_EQ(Inode(nsx), inode) << "the running copy's index file was replaced";
    // This person is the "other" that the holder, started with 1, counts in its final check.
    EXPECT_EQ(db.AddPersons(1).size(), 1);
    db.Close();
    StopHolder();
    // The signal files are removed so the next round's StartHolder waits for a fresh ready file
    // instead of finding the old one.
    QFile::remove(signals_.path() + "/ready");
    QFile::remove(signals_.path() + "/quit");
  }
  // Alone again, an unclean end drops and rebuilds the index files.
  TIniFile ini(db.ProgramFolder() + "KVARIS.INI");
  // With no holder left, the same unclean-end flag now makes the opening drop the index files.
  ini.WriteBool("Options", "TerminatedOk", false);
  ini.Save();
  db.Open();
  EXPECT_FALSE(db.Box().OpenLog().otherCopyRunning);
  EXPECT_GE(db.Box().OpenLog().indexFilesDropped, 30);
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 7u);
}

// A newer program would convert the tables the running copy has open:
// it refuses instead, and the running copy goes on unharmed.
TEST_F(DataBoxCopies, NewerProgramDoesNotConvertUnderARunningCopy) {
  db.Close();
  StartHolder();
  TScriptedUserIo io;
  TDataBox newer(io);
  TDataBoxOptions o = db.Options();
  // A version above the running copy's. Create must throw rather than convert the tables that the
  // holder has open.
  o.programVersion = QStringLiteral("2.6.0.1");
  EXPECT_THROW(newer.Create(o), TKvError);
  EXPECT_TRUE(io.Texts("error").join('\n').contains("открыта другой копией программы"))
      << io.Texts().join('\n').toStdString();
  // Conversion keeps the old table under a $ name, as the faults test shows for PersDue.dbf. The
  // file's absence shows that conversion never started.
  EXPECT_FALSE(QFile::exists(db.OrgFolder() + "$PersInf.dbf"));
  StopHolder();
}
