/*
 * Forms small pack files through the pack registry and checks how TPackUnload copies them into a
 * chosen folder. The checks cover typed sub-folders per document type, the prompt before
 * overwriting, refusals and the saved mark on the registry row. Each test builds a registry row
 * with Form, which writes the file into a temporary folder and completes the row, then calls
 * Unload or CanUnload. Results are read from the files on disk, the registry row, the settings and
 * the messages recorded by the database's I/O stub, whose preset answers stand in for the user.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "packs/pack_registry.h"
#include "packs/pack_unload.h"
#include "support/temp_database.h"

namespace {

// Turns UTF-8 literals into QString for the Cyrillic document types and messages.
QString U(const char* s) { return QString::fromUtf8(s); }

const QDate kDay(2026, 12, 1);

// The registry and the unloader share one temporary database. tmp holds the formed files and to is
// the unload destination.
class PackUnloadTest : public ::testing::Test {
protected:
  TTempDatabase db{1};
  TPackRegistry reg{db.Box()};
  TPackUnload unload{db.Box()};
  QTemporaryDir tmp, to;

  // The file is named from the number, padded to eight digits, with the number modulo 1000 padded
  // to three as its extension. For example, 7 gives "00000007.007". A copy of the completed
  // registry row is returned.
  TPackRow Form(int number, const QString& docType, const QByteArray& file = "pack file\r\n") {
    const qint64 key = reg.BeginPackRow({2004, 0, number, docType, 1, 0, 0, kDay});
    const QString path = tmp.filePath(QStringLiteral("%1.%2").arg(number, 8, 10, QChar('0')).arg(number % 1000, 3, 10, QChar('0')));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();
    EXPECT_TRUE(reg.CompletePackRow(key, 0, 1, 0, 1, path));
    return *reg.Row(key);
  }
  // An unreadable file reads as "<missing>", so a content check fails with a visible value.
  QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
};

struct TTypedCase {
  const char* docType;
  const char* folder;  // "" for none
};

class TypedFolders : public PackUnloadTest, public ::testing::WithParamInterface<TTypedCase> {};

TEST_P(TypedFolders, EachKindLandsInItsSubfolder) {
  db.Box().Cfg().CreateTypedFolders = true;
  const TPackRow p = Form(7, U(GetParam().docType));
  const std::optional<QString> file = unload.Unload(p, to.path());
  ASSERT_TRUE(file.has_value()) << db.Io().Texts().join('|').toStdString();
  // cleanPath makes the empty folder of the ВПСК case equal the destination itself.
  const QString folder = QDir::cleanPath(to.path() + "/" + U(GetParam().folder));
  EXPECT_EQ(QFileInfo(*file).absolutePath(), folder);
  EXPECT_EQ(Read(*file), QByteArray("pack file\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TypedFolders,
    ::testing::Values(TTypedCase{"ИН41", "Индивидуальные сведения (СЗВ-1,3,4)"},
                      TTypedCase{"ИН30", "Индивидуальные сведения (СЗВ-1,3,4)"},
                      TTypedCase{"ДСВ1", "Заявление об уплате доп. взносов (ДСВ-1)"},
                      TTypedCase{"ДСВ3", "Реестр дополнительных взносов (ДСВ-3)"},
                      TTypedCase{"АНКТ", "Анкеты (АДВ-1)"}, TTypedCase{"ВПСК", ""}));

TEST_F(PackUnloadTest, WithoutTypedFoldersTheFileGoesStraightIntoTheFolderAndTheRowIsSaved) {
  const TPackRow p = Form(3, U("ИН41"));
  // A freshly formed row is not yet marked saved. The unload must set the mark, store the
  // destination with a trailing slash as UnLoadPath, and show one info message.
  ASSERT_FALSE(p.saved);
  const std::optional<QString> file = unload.Unload(p, to.path());
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(QFileInfo(*file).absolutePath(), QDir::cleanPath(to.path()));
  EXPECT_TRUE(reg.Row(p.uniqNum)->saved);
  EXPECT_EQ(db.Box().Cfg().UnLoadPath, to.path() + "/");
  ASSERT_EQ(db.Io().Texts("info").size(), 1);
  EXPECT_TRUE(db.Io().Texts("info")[0].startsWith(U("Файл ") + p.fileName + "\r\n" + U("успешно записан в \r\n")));
}

TEST_F(PackUnloadTest, SecondUnloadAsksAndNoKeepsTheOldFileAndTheMark) {
  const TPackRow p = Form(3, U("ИН41"), "new\r\n");
  const QString target = QDir(to.path()).filePath(p.fileName);
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();

  // The first preset answer declines the overwrite. The flag reports it, the old content stays,
  // and the row stays unsaved until the second unload, answered yes.
  db.Io().answers = {false};
  bool declined = false;
  EXPECT_FALSE(unload.Unload(p, to.path(), &declined).has_value());
  EXPECT_TRUE(declined);
  EXPECT_EQ(Read(target), QByteArray("old"));
  EXPECT_FALSE(reg.Row(p.uniqNum)->saved);
  ASSERT_EQ(db.Io().Texts("ask").size(), 1);
  EXPECT_EQ(db.Io().Texts("ask")[0], U("Файл ") + QDir::toNativeSeparators(target) + "\r\n" + U("уже существует.") +
                                         "\r\n" + U("Перезаписать ?"));

  db.Io().answers = {true};
  EXPECT_TRUE(unload.Unload(p, to.path()).has_value());
  EXPECT_EQ(Read(target), QByteArray("new\r\n"));
  EXPECT_TRUE(reg.Row(p.uniqNum)->saved);
}

TEST_F(PackUnloadTest, RowWithoutFileIsRefused) {
  // The row is begun but never completed, so it has no file. CanUnload reports an error and Unload
  // writes nothing.
  const qint64 key = reg.BeginPackRow({2004, 0, 5, U("АНКТ"), 1, 0, 0, kDay});
  EXPECT_FALSE(unload.CanUnload(reg.Row(key)));
  EXPECT_EQ(db.Io().Texts("error"), QStringList{U("Пачка не содержит файл.\r\nПереформируйте пачку.")});
  EXPECT_FALSE(unload.Unload(*reg.Row(key), to.path()).has_value());
  EXPECT_TRUE(QDir(to.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(PackUnloadTest, EmptyRegistryWarnsThatThereAreNoPacks) {
  // std::nullopt stands for no registry row and yields a warning instead of an error.
  EXPECT_FALSE(unload.CanUnload(std::nullopt));
  EXPECT_EQ(db.Io().Texts("warning"), QStringList{U("Нет выгруженных пачек.")});
}

TEST_F(PackUnloadTest, CancelledDialogMakesItsStartFolderTheDefault) {
  db.Box().Cfg().UnLoadPath.clear();
  // With UnLoadPath empty, the start folder is A:\. Cancelling stores that folder, written with a
  // forward slash.
  EXPECT_EQ(unload.StartFolder(), U("A:\\"));
  unload.Cancelled(unload.StartFolder());
  EXPECT_EQ(db.Box().Cfg().UnLoadPath, U("A:/"));
}

// A sub-folder name from the settings file that leads out of the chosen
// folder writes nothing anywhere.
struct TEscapeCase {
  const char* name;
  const char* folder;
};

class SubfolderEscape : public PackUnloadTest, public ::testing::WithParamInterface<TEscapeCase> {};

TEST_P(SubfolderEscape, IsRefusedAndNothingIsWritten) {
  QDir(to.path()).mkpath("chosen");
  const QString chosen = to.filePath("chosen");
  QString folder = U(GetParam().folder);
  // $OUT is replaced by the destination path, which makes the folder name absolute.
  folder.replace("$OUT", to.path());
  db.Box().Cfg().CreateTypedFolders = true;
  db.Box().Cfg().KindFolders[5] = folder;
  if (QString(GetParam().name) == "link") {
    // For the link case, a symbolic link named "out" inside the chosen folder points back to the
    // destination, so "out\" leads outside the chosen folder.
    ASSERT_TRUE(QFile::link(to.path(), QDir(chosen).filePath("out")));
  }
  const TPackRow p = Form(3, U("АНКТ"));
  // Each escaping name must fail with a single error, leave no file in either folder and leave the
  // row unsaved.
  EXPECT_FALSE(unload.Unload(p, chosen).has_value());
  ASSERT_EQ(db.Io().Texts("error").size(), 1);
  EXPECT_TRUE(db.Io().Texts("error")[0].startsWith(U("Невозможно создать папку \r\n")));
  EXPECT_FALSE(QFileInfo::exists(to.filePath(p.fileName)));
  EXPECT_FALSE(QFileInfo::exists(QDir(chosen).filePath(p.fileName)));
  EXPECT_FALSE(reg.Row(p.uniqNum)->saved);
}

INSTANTIATE_TEST_SUITE_P(Names, SubfolderEscape,
                         ::testing::Values(TEscapeCase{"parent", "..\\"}, TEscapeCase{"deeper", "a\\..\\..\\x\\"},
                                           TEscapeCase{"absolute", "$OUT/"}, TEscapeCase{"drive", "C:\\x\\"},
                                           TEscapeCase{"link", "out\\"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
