// The database menu's maintenance: reindexing, packing, archiving and the
// safe restore.
#include <gtest/gtest.h>
#include <QRegularExpression>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <zip.h>

#include "platform/dbf/dbf_table.h"
#include "platform/zip_archive.h"
#include "storage/db_maintenance.h"
#include "support/temp_database.h"

using Dbf::TDbfTable;
using Dbf::TOpenMode;

namespace {

// Digest of every table and memo file of a folder, by name.
std::map<QString, QByteArray> Snapshot(const QString& folder) {
  // Keys are file names exactly as on disk, and values are SHA-256 digests of the whole content. A
  // file that cannot be opened is left out.
  std::map<QString, QByteArray> m;
  for (const QFileInfo& f : QDir(folder).entryInfoList({"*.dbf", "*.dbt"}, QDir::Files)) {
    QFile file(f.absoluteFilePath());
    if (file.open(QIODevice::ReadOnly))
      m[f.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }
  return m;
}

// Hidden directories named .kvaris-* directly in the base folder. Every restore test requires none
// to remain, whether the restore succeeded or failed.
QStringList Leftovers(const QString& base) {
  return QDir(base).entryList({".kvaris-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// An archive written entry by entry: (stored name, bytes, unix mode).
struct TEntrySpec {
  QString name;
  QByteArray bytes;
  // The unix mode of the entry. The default is a regular file with 0644, and S_IFLNK makes a
  // symbolic link entry.
  quint32 mode = S_IFREG | 0644;
};

QString WriteZip(const QString& path, const std::vector<TEntrySpec>& entries) {
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  EXPECT_TRUE(z);
  // keep holds every byte array until zip_close, because zip_source_buffer with freep 0 does not
  // take the data and reads it only when the archive is written.
  std::vector<QByteArray> keep;
  for (const TEntrySpec& e : entries) {
    keep.push_back(e.bytes);
    zip_source_t* s = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
    // Names are stored as given and flagged UTF-8, so traversal, backslash and absolute names
    // reach the archive unchanged.
    const zip_int64_t i = zip_file_add(z, e.name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    EXPECT_GE(i, 0);
    // With ZIP_OPSYS_UNIX, the mode goes into the high 16 bits of the external attributes, where
    // readers look for the unix file type.
    zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, e.mode << 16);
  }
  EXPECT_EQ(zip_close(z), 0);
  // The path is returned so that cases can build their archive inline.
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // Gives an empty array when the file cannot be opened.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entries of a good archive of the organisation folder.
std::vector<TEntrySpec> Entries(const QString& orgFolder) {
  // Every .dbf and .dbt of the organisation folder under the "Org1/" prefix with the default mode.
  // This is the layout the closing Restore of each test accepts.
  std::vector<TEntrySpec> out;
  for (const QFileInfo& f : QDir(orgFolder).entryInfoList({"*.dbf", "*.dbt"}, QDir::Files))
    out.push_back({"Org1/" + f.fileName(), ReadFile(f.absoluteFilePath())});
  return out;
}

// Declared sizes of every entry raised to 3 GiB, in the local headers and
// the central directory alike.
QByteArray WithHugeSizes(QByteArray z) {
  // Writes v little-endian, the byte order zip uses for its integers.
  auto put32 = [&z](int at, quint32 v) {
    for (int k = 0; k < 4; ++k) z[at + k] = char((v >> (8 * k)) & 0xFF);
  };
  // The uncompressed size sits at offset 22 of each local header (PK\x03\x04) and at offset 24 of
  // each central directory header (PK\x01\x02). Compressed sizes and CRCs are left alone, so only
  // the declared size is wrong. The search resumes 4 bytes past each match.
  for (int at = 0; (at = int(z.indexOf("PK\x03\x04", at))) >= 0; at += 4) put32(at + 22, 0xC0000000u);
  for (int at = 0; (at = int(z.indexOf("PK\x01\x02", at))) >= 0; at += 4) put32(at + 24, 0xC0000000u);
  return z;
}

}  // namespace

TEST(DbMaintenance, ReindexAndPackKeepTheDatabaseWorking) {
  TTempDatabase db(5);
  TDbMaintenance m(db.Box());
  // Besides success, the messages are checked: the final info text, a status line per table, the
  // closing status "Просмотр записей", and progress returned to 0.
  ASSERT_TRUE(m.Reindex());
  EXPECT_EQ(db.Io().Texts("info").last(), "Переиндексация успешно завершена");
  EXPECT_TRUE(db.Io().Texts("status").contains("Индексация: PersInf.dbf"));
  EXPECT_EQ(db.Io().Texts("status").last(), "Просмотр записей");
  EXPECT_EQ(db.Io().lastProgress, 0);
  TDbTable& pers = db.T("Dbf_PersInfo");
  // After reindexing, PersInfo is ordered by the FIO tag again.
  EXPECT_EQ(pers.Tag(), "FIO");
  EXPECT_EQ(pers.VisibleCount(), 5u);

  // Two persons deleted, then packed away for good.
  pers.First();
  pers.Delete();
  pers.Delete();
  // Deleted rows stay in the file until packing, so the count is still 5. Packing rewrites it to
  // 3.
  EXPECT_EQ(pers.RecordCount(), 5u);
  ASSERT_TRUE(m.PackTables());
  EXPECT_EQ(db.Io().Texts("info").last(), "Упаковка файлов БД успешно завершена");
  EXPECT_EQ(db.T("Dbf_PersInfo").RecordCount(), 3u);
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 3u);
  // Seeking through the index after the pack shows the index was rebuilt for the packed file.
  // AddPersons shows the key counter still works.
  EXPECT_TRUE(db.T("Dbf_PersInfo").Seek("ФАМИЛИЯ5", true));
  EXPECT_EQ(db.AddPersons(1).size(), 1);
}

TEST(DbMaintenance, ReindexStopsAtATableAnotherProgramHolds) {
  TTempDatabase db(2);
  TDbfTable holder;
  // A raw shared open of Stage.dbf stands in for another program holding the file.
  holder.Open(db.OrgFolder() + "Stage.dbf", TOpenMode::Shared, true);
  TDbMaintenance m(db.Box());
  // The expected outcome is exactly one error naming the file, one beep and no info message.
  EXPECT_FALSE(m.Reindex());
  EXPECT_EQ(db.Io().Texts("error"),
            QStringList{"Файл занят другим пользователем.Переиндексация невозможна. Файл Stage.dbf"});
  EXPECT_TRUE(db.Io().Texts("info").isEmpty());
  EXPECT_EQ(db.Io().beeps, 1);
  // Every table is open again and usable.
  for (const auto& t : db.Box().Tables()) EXPECT_TRUE(t->IsOpen()) << t->ObjectName().toStdString();
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 2u);
  EXPECT_EQ(db.AddPersons(1).size(), 1);
}

TEST(DbMaintenance, ArchiveThenRestoreGivesTheSameFiles) {
  TTempDatabase db(3);
  TDbMaintenance m(db.Box());
  // The archive folder is Backup/ plus the organisation folder name under the program folder.
  const QString folder = m.ArchiveFolder();
  EXPECT_EQ(folder, db.ProgramFolder() + "Backup/Org1/");
  // Day, month, hour and minute, without the year: 25 December at 14:30 gives "25121430.zip".
  const QString name = TDbMaintenance::ArchiveName(QDateTime(QDate(2026, 12, 25), QTime(14, 30)));
  EXPECT_EQ(name, "25121430.zip");
  // The question shows the path with backslashes followed by the archive name.
  EXPECT_EQ(m.ArchiveQuestion(folder, name),
            "Информация из базы данных организации \"ООО 'Тест'\" будет сохранена в файле " +
                QString(folder).replace('/', '\\') + name);
  const QString archive = m.Archive(folder, name);
  ASSERT_EQ(archive, folder + name);
  EXPECT_EQ(db.Io().Texts("info").last(), "Создание архива успешно завершено.");
  // The snapshot taken right after archiving is the state the restore must reproduce byte for
  // byte.
  const auto archived = Snapshot(db.OrgFolder());
  {
    TZipReader zip;
    zip.Open(archive);
    QStringList names;
    for (const auto& e : zip.Entries()) names << e.name;
    // One entry per table and memo file of the folder, under Org1/ and with the file's own case,
    // as in Packs.DBT.
    EXPECT_EQ(names.size(), int(archived.size()));
    EXPECT_TRUE(names.contains("Org1/PersInf.dbf"));
    EXPECT_TRUE(names.contains("Org1/Packs.DBT"));
  }

  // After archiving, 4 persons are added and one is deleted, so the restore must bring back 3
  // persons and identical bytes.
  db.AddPersons(4);
  db.T("Dbf_PersInfo").First();
  db.T("Dbf_PersInfo").Delete();
  ASSERT_TRUE(m.Restore(archive)) << db.Io().Texts("error").join('\n').toStdString();
  EXPECT_EQ(db.Io().Texts("info").last(), "Информация была успешно восстановлена из архива");
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 3u);
  const auto restored = Snapshot(db.OrgFolder());
  for (const auto& [file, digest] : archived) {
    // The key counter is stamped again by the opening; its counts are checked below.
    if (file.compare("DBSet.dbf", Qt::CaseInsensitive) == 0) continue;
    ASSERT_TRUE(restored.count(file)) << file.toStdString();
    EXPECT_EQ(restored.at(file), digest) << file.toStdString();
  }
  EXPECT_TRUE(Leftovers(db.BaseFolder()).isEmpty()) << Leftovers(db.BaseFolder()).join(' ').toStdString();
  // Keys go on from the restored tables.
  EXPECT_EQ(db.AddPersons(1), QList<qint64>{4});
}

TEST(DbMaintenance, HostileArchivesAreRefusedAndTheDatabaseStaysAsItWas) {
  TTempDatabase db(3);
  QTemporaryDir tmp;
  // root is the parent of the program folder. The absolute entry points at evil.dbf there, and
  // after each case evil.dbf must not exist.
  const QString root = QDir::cleanPath(db.ProgramFolder() + "..") + "/";
  const auto good = Entries(db.OrgFolder());
  auto with = [&](std::vector<TEntrySpec> extra) {
    std::vector<TEntrySpec> all = good;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  auto without = [&](const QString& name) {
    std::vector<TEntrySpec> all;
    for (const auto& e : good)
      if (e.name != name) all.push_back(e);
    return all;
  };
  // PersInf.dbf is replaced by bytes that are no table, and every other entry is kept.
  std::vector<TEntrySpec> broken = good;
  for (auto& e : broken)
    if (e.name == "Org1/PersInf.dbf") e.bytes = QByteArray("not a table at all");
  const QString goodZip = WriteZip(tmp.filePath("good.zip"), good);
  // Each reason is matched as a substring of the single error. The empty reason of the huge-size
  // case matches anything, so that case relies on the common prefix and the other checks.
  const struct {
    const char* what;
    QString file;
    const char* reason;
  } cases[] = {
      {"traversal", WriteZip(tmp.filePath("1.zip"), with({{"../../evil.dbf", "x"}})), "путь выходит за пределы папки"},
      {"traversal inside the folder name", WriteZip(tmp.filePath("2.zip"), with({{"Org1/../../evil.dbf", "x"}})),
       "путь выходит за пределы папки"},
      {"backslash traversal", WriteZip(tmp.filePath("3.zip"), with({{"Org1\\..\\..\\evil.dbf", "x"}})),
       "путь выходит за пределы папки"},
      {"absolute", WriteZip(tmp.filePath("4.zip"), with({{root + "evil.dbf", "x"}})), "абсолютный путь"},
      {"drive letter", WriteZip(tmp.filePath("5.zip"), with({{"C:evil.dbf", "x"}})), "путь с именем диска"},
      {"symbolic link", WriteZip(tmp.filePath("6.zip"), with({{"Org1/Link.dbf", "/etc/passwd", S_IFLNK | 0777}})),
       "не обычный файл"},
      {"another organisation", WriteZip(tmp.filePath("7.zip"), with({{"Org2/PersInf.dbf", "x"}})),
       "не относится к папке организации"},
      {"huge declared size", tmp.filePath("8.zip"), ""},
      {"not a zip", tmp.filePath("9.zip"), "не является архивом zip"},
      {"no key counter", WriteZip(tmp.filePath("10.zip"), without("Org1/DBSet.dbf")), "DBSet.dbf"},
      {"a table that does not open", WriteZip(tmp.filePath("11.zip"), broken), "PersInf.dbf"},
  };
  {
    // The huge-size archive is a patched copy of good.zip, and the last case is 500 'z' bytes that
    // form no zip.
    QFile f(tmp.filePath("8.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(WithHugeSizes(ReadFile(goodZip)));
    QFile g(tmp.filePath("9.zip"));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(QByteArray(500, 'z'));
  }
  const auto before = Snapshot(db.OrgFolder());
  TDbMaintenance m(db.Box());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The messages are cleared so that each case's error count starts from zero.
    db.Io().messages.clear();
    EXPECT_FALSE(m.Restore(c.file));
    const QStringList errors = db.Io().Texts("error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Невозможно восстановить информацию из архива")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.reason))) << errors[0].toStdString();
    // Said in Russian: apart from paths and file names, no English words
    // of the archive library.
    QString words = errors[0];
    // Tokens containing a dot, slash or backslash are removed, so paths and file names such as
    // Org1/../../evil.dbf do not count. Any lowercase Latin word of four or more letters left over
    // then fails the check.
    words.remove(QRegularExpression(QStringLiteral("\\S*[./\\\\]\\S*")));
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("\\b[a-z]{4,}\\b")))) << errors[0].toStdString();
    // The database bytes, leftover directories, escaped files and person count are checked after
    // every refusal, not only at the end.
    EXPECT_EQ(Snapshot(db.OrgFolder()), before);
    EXPECT_TRUE(Leftovers(db.BaseFolder()).isEmpty());
    EXPECT_FALSE(QFile::exists(root + "evil.dbf"));
    EXPECT_FALSE(QFile::exists(db.BaseFolder() + "Org2/PersInf.dbf"));
    EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 3u);
  }
  // The good one goes in.
  EXPECT_TRUE(m.Restore(goodZip));
}

TEST(DbMaintenance, FailureAtEachRestoreStepLeavesTheDatabase) {
  TTempDatabase db(3);
  TDbMaintenance m(db.Box());
  // The archive holds 3 persons, and 2 more are added afterwards. A failed restore must keep 5,
  // and the successful one returns to 3.
  const QString archive = m.Archive(m.ArchiveFolder(), "a.zip");
  ASSERT_FALSE(archive.isEmpty());
  db.AddPersons(2);
  const auto before = Snapshot(db.OrgFolder());
  for (int s = 0; s < int(TRestoreStep::Count); ++s) {
    SCOPED_TRACE(s);
    db.Io().messages.clear();
    // failAt makes exactly step s fail, for each TRestoreStep value from 0 up to Count minus 1.
    m.failAt = [s](TRestoreStep step) { return int(step) == s; };
    EXPECT_FALSE(m.Restore(archive));
    EXPECT_EQ(db.Io().Texts("error").size(), 1);
    const auto after = Snapshot(db.OrgFolder());
    for (const auto& [file, digest] : before) {
      if (file.compare("DBSet.dbf", Qt::CaseInsensitive) == 0) continue;  // a reopening stamps it
      // A file missing after the failure compares as an empty array and fails.
      EXPECT_EQ(after.count(file) ? after.at(file) : QByteArray(), digest) << file.toStdString();
    }
    EXPECT_TRUE(Leftovers(db.BaseFolder()).isEmpty()) << Leftovers(db.BaseFolder()).join(' ').toStdString();
    EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 5u);
  }
  // With the hook cleared, the same archive restores and brings back the 3 archived persons.
  m.failAt = nullptr;
  EXPECT_TRUE(m.Restore(archive));
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 3u);
}

namespace {

QByteArray Cut(QByteArray table, int keepRecords) {
  // In a dBase header, the header length is at bytes 8–9 and the record length at 10–11, both
  // little-endian. Truncating leaves the header's record count untouched, so 4 declared records
  // with only 2 kept gives "в заголовке записей 4, в файле только 2".
  const int headerLength = quint8(table[8]) | (quint8(table[9]) << 8);
  const int recordLength = quint8(table[10]) | (quint8(table[11]) << 8);
  table.truncate(headerLength + keepRecords * recordLength);
  return table;
}

}  // namespace

TEST(DbMaintenance, RestoreTakesOnlyWholeTablesOfTheSchema) {
  TTempDatabase db(4);
  QTemporaryDir tmp;
  const auto good = Entries(db.OrgFolder());
  // Copies the good entries, applying how only to the entry with the given name.
  auto changed = [&](const QString& name, const std::function<void(QByteArray&)>& how) {
    std::vector<TEntrySpec> all;
    for (TEntrySpec e : good) {
      if (e.name == name) how(e.bytes);
      all.push_back(e);
    }
    return all;
  };
  std::vector<TEntrySpec> noPersons;
  for (const auto& e : good)
    if (e.name != "Org1/PersInf.dbf") noPersons.push_back(e);
  // A pack row whose memo points past the end of the memo file.
  db.T("Dbf_Packs").Append();
  db.T("Dbf_Packs").SetNumber("UNIQNUM", 1);
  db.T("Dbf_Packs").SetRaw("FILEDATA", QByteArray(600, 'x'));
  db.T("Dbf_Packs").Post();
  const auto withPack = Entries(db.OrgFolder());
  std::vector<TEntrySpec> shortMemo;
  for (TEntrySpec e : withPack) {
    // The memo file is matched in any case by .dbt and Packs, because the test does not fix its
    // spelling on disk.
    if (e.name.endsWith(".dbt", Qt::CaseInsensitive) && e.name.contains("Packs", Qt::CaseInsensitive)) e.bytes.truncate(512);
    shortMemo.push_back(e);
  }
  db.T("Dbf_Packs").First();
  db.T("Dbf_Packs").Delete();
  const struct {
    const char* what;
    std::vector<TEntrySpec> entries;
    const char* reason;
  } cases[] = {
      {"a table missing", noPersons, "В архиве нет таблицы PersInf.dbf"},
      {"a table cut in half", changed("Org1/PersInf.dbf", [](QByteArray& b) { b = Cut(b, 2); }),
       "в заголовке записей 4, в файле только 2"},
      {"a memo block past the memo file", shortMemo, "ссылается за конец файла"},
  };
  const auto before = Snapshot(db.OrgFolder());
  TDbMaintenance m(db.Box());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db.Io().messages.clear();
    // Each case is written to its own numbered archive, 1.zip to 3.zip.
    EXPECT_FALSE(m.Restore(WriteZip(tmp.filePath(QStringLiteral("%1.zip").arg(++n)), c.entries)));
    const QStringList errors = db.Io().Texts("error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.reason))) << errors[0].toStdString();
    // Said in Russian: apart from paths and file names, no English words
    // of the archive library.
    QString words = errors[0];
    words.remove(QRegularExpression(QStringLiteral("\\S*[./\\\\]\\S*")));
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("\\b[a-z]{4,}\\b")))) << errors[0].toStdString();
    EXPECT_EQ(Snapshot(db.OrgFolder()), before);
    EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 4u);
  }

  // Files that are no tables of the folder stay out of it; what was there
  // and is no table stays as it was.
  std::vector<TEntrySpec> extra = good;
  // The extra entries are a script with mode 0755, an ini file, a Filter.dat and a nested OLD/2003
  // table. None of them may land in the folder.
  extra.push_back({"Org1/evil.sh", "#!/bin/sh\nrm -rf ~\n", S_IFREG | 0755});
  extra.push_back({"Org1/KVARIS.INI", "[Path]\nBasePath=/\n"});
  extra.push_back({"Org1/Filter.dat", "FAM='X'"});
  extra.push_back({"Org1/OLD/2003/PersInf.dbf", "not ours"});
  // The local OLD/2002 file and the local Filter.dat must survive the restore untouched.
  QDir().mkpath(db.OrgFolder() + "OLD/2002");
  QFile kept(db.OrgFolder() + "OLD/2002/stage.dbf");
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.write("the only copy of 2002");
  kept.close();
  QFile mine(db.OrgFolder() + "Filter.dat");
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("FAM='MINE'");
  mine.close();
  // The folder is set to 0755 so the later stat can show the restore kept the organisation
  // folder's mode.
  ASSERT_EQ(::chmod(QFile::encodeName(db.OrgFolder()).constData(), 0755), 0);
  // 4 + 3 = 7 persons before the restore. The archive count is noted to find the one the restore
  // adds.
  db.AddPersons(3);
  const QString archives = m.ArchiveFolder();
  const int archivesBefore = QDir(archives).entryList({"*.zip"}, QDir::Files).size();

  db.Io().messages.clear();
  ASSERT_TRUE(m.Restore(WriteZip(tmp.filePath("extra.zip"), extra))) << db.Io().Texts("error").join('\n').toStdString();
  EXPECT_EQ(db.T("Dbf_PersInfo").VisibleCount(), 4u);
  // None of the extra entries may exist after the restore.
  for (const char* name : {"evil.sh", "KVARIS.INI", "OLD/2003"})
    EXPECT_FALSE(QFileInfo::exists(db.OrgFolder() + name)) << name;
  EXPECT_EQ(ReadFile(db.OrgFolder() + "OLD/2002/stage.dbf"), QByteArray("the only copy of 2002"));
  EXPECT_EQ(ReadFile(db.OrgFolder() + "Filter.dat"), QByteArray("FAM='MINE'"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(db.OrgFolder()).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_TRUE(Leftovers(db.BaseFolder()).isEmpty()) << Leftovers(db.BaseFolder()).join(' ').toStdString();
  // What was replaced went into an archive of its own, with its 7 persons.
  const QStringList zips = QDir(archives).entryList({"*.zip"}, QDir::Files, QDir::Time);
  ASSERT_EQ(zips.size(), archivesBefore + 1);
  QTemporaryDir back;
  TZipReader z;
  z.Open(QDir(archives).filePath(zips.first()));
  for (int i = 0; i < int(z.Entries().size()); ++i)
    if (z.Entries()[size_t(i)].name == "Org1/PersInf.dbf") z.Extract(i, back.filePath("PersInf.dbf"));
  TDbfTable saved;
  saved.Open(back.filePath("PersInf.dbf"), TOpenMode::Shared, true);
  EXPECT_EQ(saved.VisibleCount(), 7u);
}

TEST(DbMaintenance, ArchivesOfOneMinuteNeverOverwriteEachOther) {
  TTempDatabase db(2);
  TDbMaintenance m(db.Box());
  const QString folder = m.ArchiveFolder();
  const QDateTime when(QDate(2026, 12, 25), QTime(14, 30));
  // FreeArchiveName gives the plain minute name while it is free.
  const QString first = m.Archive(folder, TDbMaintenance::FreeArchiveName(folder, when));
  EXPECT_TRUE(first.endsWith("/25121430.zip")) << first.toStdString();
  const QByteArray firstBytes = ReadFile(first);
  db.AddPersons(5);
  // Once 25121430.zip exists, the same minute gives the _2 suffix.
  EXPECT_EQ(TDbMaintenance::FreeArchiveName(folder, when), "25121430_2.zip");
  // Even when asked for the taken name, the archive goes beside it.
  const QString second = m.Archive(folder, "25121430.zip");
  EXPECT_TRUE(second.endsWith("/25121430_2.zip")) << second.toStdString();
  EXPECT_EQ(ReadFile(first), firstBytes);
  EXPECT_NE(ReadFile(second), firstBytes);
}
