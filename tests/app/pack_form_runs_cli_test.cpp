// Forming runs of kvaris-cli that are killed at any moment, or started
// twice at once, never leave a person exported twice, nor a pack row
// without its documents or its file: the next opening finishes what a kill
// left, and a second run on the same organisation is refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <map>
#include <set>

#include "platform/ini_file.h"
#include "storage/run_lock.h"
#include "support/cli_runner.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// Returns the file's bytes, or an empty array when it cannot be opened.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// kDocLimit is written into the INI in SetUp, before any run, so every copy made by Fresh carries
// it.
constexpr int kPersons = 30;
constexpr int kDocLimit = 4;

// The register as python's dbfread reads it: pack rows (number, documents,
// stored file bytes) and document rows (person, pack number), deleted rows
// left out.
struct TRegister {
  struct TPack {
    int number = 0, docs = 0, fileBytes = 0;
  };
  std::vector<TPack> packs;
  std::vector<std::pair<qint64, int>> documents;
  QString error;
};

// Python's dbfread reads the tables independently of this program's own reader. find matches file
// names without regard to case. The JSON printed on stdout is turned into pack and document rows.
// If python exits non-zero, only its stderr is kept in error, and the rows stay empty.
TRegister ReadRegister(const QString& orgFolder) {
  TRegister r;
  QProcess p;
  p.start("/usr/bin/python3",
          {"-c",
           "import sys, json, dbfread, os\n"
           "d = sys.argv[1]\n"
           "def find(n):\n"
           "  for f in os.listdir(d):\n"
           "    if f.lower() == n.lower(): return os.path.join(d, f)\n"
           "packs = [[int(x['PACKNUM']), int(x['DOCSINPACK'] or 0), len(x['FILEDATA'] or b'')]\n"
           "         for x in dbfread.DBF(find('Packs.DBF'), encoding='cp866', raw=False, char_decode_errors='replace')]\n"
           "docs = [[int(x['UNIQLEV1']), int(x['PACKNUM'])]\n"
           "        for x in dbfread.DBF(find('ExpPack.dbf'), encoding='cp866')]\n"
           "print(json.dumps({'packs': packs, 'docs': docs}))\n",
           orgFolder});
  p.waitForFinished(60000);
  if (p.exitCode() != 0) {
    r.error = QString::fromUtf8(p.readAllStandardError());
    return r;
  }
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  for (const QJsonValue& v : o["packs"].toArray()) {
    const QJsonArray a = v.toArray();
    r.packs.push_back({a[0].toInt(), a[1].toInt(), a[2].toInt()});
  }
  for (const QJsonValue& v : o["docs"].toArray()) {
    const QJsonArray a = v.toArray();
    // Person ids are read as doubles and then cast, so values beyond the int range survive the
    // JSON.
    r.documents.emplace_back(qint64(a[0].toDouble()), a[1].toInt());
  }
  return r;
}

// Every pack row counts its document rows and holds its file; no person is
// in two packs, no document row outside a pack. With complete, every person
// is in exactly one pack. Returns the first fault found, empty when whole.
QString RegisterFault(const TRegister& r, bool complete) {
  // A failed read is reported as the fault, so the callers' empty-string checks fail too.
  if (!r.error.isEmpty()) return "dbfread: " + r.error;
  std::map<int, int> rowsOfPack;
  std::map<qint64, int> packsOfPerson;
  // Counts document rows per pack number and packs per person. Example: rows (7, 3), (8, 3), (7,
  // 5) give pack 3 two rows, pack 5 one row, and person 7 two packs.
  for (const auto& [person, number] : r.documents) {
    ++rowsOfPack[number];
    ++packsOfPerson[person];
  }
  std::set<int> numbers;
  for (const TRegister::TPack& p : r.packs) {
    if (!numbers.insert(p.number).second) return QStringLiteral("pack number %1 used twice").arg(p.number);
    if (p.docs <= 0) return QStringLiteral("pack %1 counts %2 documents").arg(p.number).arg(p.docs);
    if (p.fileBytes == 0) return QStringLiteral("pack %1 holds no file").arg(p.number);
    // For example, pack 3 counting 4 documents but having 3 rows gives "pack 3 counts 4 documents,
    // has 3 rows".
    if (rowsOfPack[p.number] != p.docs)
      return QStringLiteral("pack %1 counts %2 documents, has %3 rows").arg(p.number).arg(p.docs).arg(rowsOfPack[p.number]);
  }
  for (const auto& [number, rows] : rowsOfPack)
    if (!numbers.count(number)) return QStringLiteral("%1 document rows of pack %2 without its row").arg(rows).arg(number);
  for (const auto& [person, packs] : packsOfPerson)
    if (packs > 1) return QStringLiteral("person %1 is in %2 packs").arg(person).arg(packs);
  // Without complete, persons missing from every pack are allowed, as after a kill or after the
  // next opening removes packs.
  if (complete && int(packsOfPerson.size()) != kPersons)
    return QStringLiteral("%1 of %2 persons are in a pack").arg(packsOfPerson.size()).arg(kPersons);
  return {};
}

// Copies files, hidden ones included, and recurses into subfolders. The result of each copy is not
// checked.
void CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    if (f.isDir()) CopyFolder(f.absoluteFilePath(), QDir(to).filePath(f.fileName()));
    else QFile::copy(f.absoluteFilePath(), QDir(to).filePath(f.fileName()));
  }
}

bool HaveDbfread() {
  // QProcess::execute returns the interpreter's exit code, which is 0 only when dbfread imports.
  // It returns a negative value when python cannot be started.
  return QFile::exists("/usr/bin/python3") && QProcess::execute("/usr/bin/python3", {"-c", "import dbfread"}) == 0;
}

class PackFormRunsCli : public TCliBaseTest {
protected:
  void SetUp() override {
    // Without dbfread the register cannot be read, so the whole fixture is skipped instead of
    // failing.
    if (!HaveDbfread()) GTEST_SKIP() << "python3 dbfread is not installed";
    OpenTestBase();
    TIniFile ini(QDir(base).filePath("KVARIS.INI"));
    ini.WriteInteger("Packs", "DocLimit", kDocLimit);
    ini.Save();
    for (int i = 0; i < kPersons; ++i) {
      // Each person gets a different final character in the surname. The birthday day runs 01 to
      // 28 and then repeats, for example i = 29 gives 02.
      const QString fam = U("КОВАЛЕВ") + QChar(0x0410 + i);
      const TCliResult r = Run({"person", "add", "--mode", "1", "--year", "2010", "--set", "FAM=" + fam, "--set",
                                U("NAME1=ИВАН"), "--set", U("SEX=М"), "--set",
                                QStringLiteral("BIRTHDAY=%1.01.1970").arg(i % 28 + 1, 2, 10, QChar('0'))});
      ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
  }

  // A copy of the database made in SetUp, for one run.
  QString Fresh(QTemporaryDir& where) const {
    // Every run works on its own copy of the database built in SetUp, so a killed run cannot harm
    // the base or the other rounds.
    const QString copy = where.filePath("Base");
    CopyFolder(base, copy);
    return copy;
  }
  static QStringList FormArgs(const QString& at) {
    return {"--base", at, "pack", "form", "--kind", "1", "--year", "2010", "--format", "text", "--no-forms"};
  }
  // The folder of the first organisation, where the register tables are read.
  static QString Org(const QString& at) { return QDir(at).filePath("Org1"); }
};

TEST_F(PackFormRunsCli, KillsAnywhereInAFormingRunAreFinishedByTheNextOpening) {
  // How long one whole run takes here, to spread the kills over it.
  QTemporaryDir timing;
  const QString timed = Fresh(timing);
  QElapsedTimer clock;
  clock.start();
  const TCliResult whole = RunCli(FormArgs(timed));
  // The measured time has a floor of 20 ms, so the sleeps below never collapse to zero.
  const qint64 runMs = std::max<qint64>(clock.elapsed(), 20);
  ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();
  ASSERT_EQ(RegisterFault(ReadRegister(Org(timed)), true), QString());

  // The opening comes first in a run; the kills crowd where the packs are
  // written, from a third of the run to its end.
  constexpr int kKills = 36;
  int killedMidRun = 0, packsRemoved = 0, leftUnfinished = 0, leftDamaged = 0;
  for (int k = 1; k <= kKills; ++k) {
    SCOPED_TRACE(k);
    QTemporaryDir tmp;
    const QString at = Fresh(tmp);
    QProcess p;
    p.start(KvarisCliPath(), FormArgs(at));
    ASSERT_TRUE(p.waitForStarted());
    // Sleeps runMs·(36 + 2k)/108 ms. With runMs = 900, that is about 317 ms for k = 1 and the full
    // 900 ms for k = 36, so the kills spread from about a third of the run to its end.
    QThread::usleep(quint64(runMs * 1000 * (kKills + 2 * k) / (3 * kKills)));
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished();
    // A process that finished before the kill proves nothing about interruption, so that round is
    // skipped.
    if (!running) continue;
    ++killedMidRun;
    const TRegister killed = ReadRegister(Org(at));
    // A pack row left with zero documents is a pack the kill cut off while it was being written.
    for (const auto& pk : killed.packs) leftUnfinished += pk.docs == 0 ? 1 : 0;
    if (!RegisterFault(killed, false).isEmpty()) ++leftDamaged;

    // The next opening finishes it: the register is whole again.
    const TCliResult open = RunCli({"--base", at, "--json", "db", "open"});
    ASSERT_EQ(open.exitCode, 0) << open.err.toStdString();
    packsRemoved += QJsonDocument::fromJson(open.out.toUtf8()).object()["packsRemoved"].toArray().size();
    EXPECT_EQ(RegisterFault(ReadRegister(Org(at)), false), QString());

    // A complete run then puts every person in exactly one stored pack.
    const TCliResult again = RunCli(FormArgs(at));
    EXPECT_TRUE(again.exitCode == 0) << again.err.toStdString();
    EXPECT_EQ(RegisterFault(ReadRegister(Org(at)), true), QString());
  }
  // More than 9 of the 36 kills, since 36 / 4 is 9, must land while the process is still running;
  // otherwise the timing spread missed the run.
  EXPECT_GT(killedMidRun, kKills / 4) << "the kills must land inside the run";
  EXPECT_GT(leftUnfinished, 0) << "some kill must land inside a pack";
  RecordProperty("kills", killedMidRun);
  RecordProperty("unfinishedLeft", leftUnfinished);
  RecordProperty("packsRemoved", packsRemoved);
  std::printf("[ kill figures ] kills inside the run %d of %d; %d left the register half done (%d unfinished pack "
              "rows), %d pack rows removed at the next opening; every register whole after it\n",
              killedMidRun, kKills, leftDamaged, leftUnfinished, packsRemoved);
}

TEST_F(PackFormRunsCli, TwoFormingRunsAtOnceNeverInterleave) {
  int refused = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    QTemporaryDir tmp;
    const QString at = Fresh(tmp);
    QProcess a, b;
    a.start(KvarisCliPath(), FormArgs(at));
    // Both copies start at once on the same database. The test then waits up to two minutes for
    // each.
    b.start(KvarisCliPath(), FormArgs(at));
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    const QString errA = QString::fromUtf8(a.readAllStandardError()), errB = QString::fromUtf8(b.readAllStandardError());
    // At least one run must succeed. Any run that fails must fail with the "another copy is
    // already running" message and for no other reason.
    EXPECT_TRUE(a.exitCode() == 0 || b.exitCode() == 0) << errA.toStdString() << errB.toStdString();
    for (const auto& [code, err] : {std::pair{a.exitCode(), errA}, std::pair{b.exitCode(), errB}}) {
      if (code == 0) continue;
      ++refused;
      EXPECT_TRUE(err.contains(U("уже работает другая копия программы"))) << err.toStdString();
    }
    // Whether one run was refused or both succeeded, the register must end with every person in
    // exactly one pack.
    EXPECT_EQ(RegisterFault(ReadRegister(Org(at)), true), QString());
  }
  std::printf("[ two copies ] second run refused in %d of 6 rounds\n", refused);
}

TEST_F(PackFormRunsCli, EveryWritingRunIsRefusedWhileAnotherCopyHoldsTheOrganisation) {
  ASSERT_EQ(RunCli(FormArgs(base)).exitCode, 0);
  QTemporaryDir out;
  // Extracts pack 1 to get a real pack file for the loading case. file is the first file found in
  // the output folder.
  ASSERT_EQ(Run({"pack", "extract", "1", "--year", "2010", "--kind", "1", "--to", out.path()}).exitCode, 0);
  const QString file = QDir(out.path()).entryInfoList(QDir::Files).value(0).absoluteFilePath();
  // The register as it stands before any refused run, to compare with afterwards.
  const auto before = ReadRegister(Org(base));
  struct TCase {
    const char* what;
    QStringList args;
  } cases[] = {
      {"forming", {"pack", "form", "--kind", "1", "--year", "2010", "--no-forms", "--unloaded"}},
      {"re-forming", {"pack", "reform", "1", "--year", "2010", "--kind", "1", "--hard", "--yes"}},
      {"disbanding", {"pack", "disband", "1", "--year", "2010", "--kind", "1", "--yes"}},
      {"loading", {"pack", "load", file, "--yes"}},
      {"auto-correction", {"db", "fix"}},
      {"mass correction of periods", {"stage", "mass", "--how", "delete", "--year", "2010", "--yes"}},
      {"mass correction of contributions", {"dues", "mass", "--set", "ACCUMPART=10,50", "--year", "2010", "--yes"}},
      {"statement recalculation", {"statement", "recalc", "--year", "2010"}},
      {"text import", {"import", "text", out.filePath("t.tpl"), out.filePath("in.txt")}},
  };
  // A template and a line the text import would take.
  for (const auto& [name, bytes] :
       {std::pair{"t.tpl", QByteArray("#USE_SEP\r\n#FLD_SEP=;\r\n{ NAME, NO, TYPE }\r\nPersInfo.FAM,0,#STR\r\n"
                                      "PersInfo.NAME1,1,#STR\r\nPersInfo.PFNUM,2,#STR\r\n")},
        std::pair{"in.txt", QByteArray("\"\xC8\xC2\xC0\xCD\xCE\xC2\";\"\xC8\xC2\xC0\xCD\";\"111-222-333 44\"\r\n")}}) {
    QFile f(out.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // The tables those runs write, byte for byte.
  const QStringList written{"PersInf.dbf", "Stage.dbf", "PersDue.dbf", "OrgDue.dbf"};
  std::map<QString, QByteArray> tablesBefore;
  for (const QString& t : written) tablesBefore[t] = FileBytes(Org(base) + "/" + t);
  // Another copy's run, as the lock file says.
  const TRunLock held(Org(base));
  // Runs the CLI as a separate process against the base and returns its exit code and stderr.
  auto other = [&](const QStringList& args) {
    QProcess p;
    p.start(KvarisCliPath(), QStringList{"--base", base} + args);
    p.waitForFinished(120000);
    return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [code, err] = other(c.args);
    EXPECT_NE(code, 0);
    EXPECT_TRUE(err.contains(U("уже работает другая копия программы"))) << err.toStdString();
  }
  const auto after = ReadRegister(Org(base));
  // Refused runs may not add or remove pack rows or change any document row. The tables they would
  // write must stay identical byte for byte.
  EXPECT_EQ(after.packs.size(), before.packs.size());
  EXPECT_EQ(after.documents, before.documents);
  for (const QString& t : written) EXPECT_EQ(FileBytes(Org(base) + "/" + t), tablesBefore[t]) << t.toStdString();
}

}  // namespace
