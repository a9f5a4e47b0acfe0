/*
 * Checks TIniFile end to end: parsing from bytes, case-insensitive lookup of sections and keys,
 * defaults for missing or non-numeric values, and exact byte round trips. It also checks where
 * writes land in the kept text, how deletes work, the CP1251 encoding of the file on disk, and
 * that a failed save leaves the old file untouched with no temporary beside it.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/error.h"
#include "platform/text.h"

namespace {
// CRLF endings, a leading comment, a blank line between sections and a line with no '=' are all
// here, so ToBytes must reproduce each of them.
const char* kSample =
    "; comment at the top\r\n"
    "[Path]\r\n"
    "DBPath=C:\\Kvaris\\DB\\\r\n"
    "Unknown=keep me\r\n"
    "\r\n"
    "[Options]\r\n"
    "Year=2024\r\n"
    "this line is not understood\r\n"
    "Flag=1\r\n";
}

TEST(IniFile, CaseInsensitiveLookupAndDefaults) {
  TIniFile ini;
  ini.LoadFromBytes(kSample);
  EXPECT_EQ(ini.ReadString("path", "dbpath"), "C:\\Kvaris\\DB\\");
  EXPECT_EQ(ini.ReadInteger("OPTIONS", "year", 0), 2024);
  EXPECT_TRUE(ini.ReadBool("Options", "FLAG", false));
  EXPECT_EQ(ini.ReadInteger("Options", "Missing", 7), 7);
  // The DBPath value is a path, not an integer, so the default 5 comes back.
  EXPECT_EQ(ini.ReadInteger("Path", "DBPath", 5), 5);  // not a number
  EXPECT_FALSE(ini.SectionExists("Packs"));
  // Section names keep the spelling and order they have in the text, whatever case the lookups
  // used.
  EXPECT_EQ(ini.Sections(), (QStringList{"Path", "Options"}));
}

TEST(IniFile, OrderCommentsAndUnknownLinesKept) {
  TIniFile ini;
  ini.LoadFromBytes(kSample);
  EXPECT_EQ(ini.ToBytes(), QByteArray(kSample));
  ini.WriteString("options", "year", "2025");
  ini.WriteString("Path", "New", "x");
  ini.WriteString("Fonts", "Size", "10");
  // Year is replaced in place and keeps its stored spelling. New goes after Path's last key,
  // before the blank line. Fonts is appended at the end with no blank line before it.
  EXPECT_EQ(ini.ToBytes(),
            QByteArray("; comment at the top\r\n[Path]\r\nDBPath=C:\\Kvaris\\DB\\\r\nUnknown=keep me\r\nNew=x\r\n\r\n"
                       "[Options]\r\nYear=2025\r\nthis line is not understood\r\nFlag=1\r\n[Fonts]\r\nSize=10\r\n"));
}

TEST(IniFile, RemoveKeysAndSections) {
  TIniFile ini;
  ini.LoadFromBytes(kSample);
  ini.DeleteKey("PATH", "unknown");
  EXPECT_FALSE(ini.ValueExists("Path", "Unknown"));
  EXPECT_TRUE(ini.ValueExists("Path", "DBPath"));
  ini.EraseSection("options");
  EXPECT_EQ(ini.Sections(), QStringList{"Path"});
}

TEST(IniFile, CyrillicIsCp1251OnDisk) {
  QTemporaryDir dir;
  const QString path = dir.filePath("KVARIS.INI");
  TIniFile ini;
  // The file does not exist yet, but Load still sets the path that Save writes to.
  ini.Load(path);
  ini.WriteString("Options", "Org", QString::fromUtf8("ООО Ромашка"));
  ini.Save();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains(Text::ToAnsi(QString::fromUtf8("ООО Ромашка"))));
  EXPECT_EQ(TIniFile(path).ReadString("options", "org"), QString::fromUtf8("ООО Ромашка"));
}

TEST(IniFile, FailedSaveKeepsOldFileAndLeavesNoTemporary) {
  QTemporaryDir dir;
  const QString path = dir.filePath("KVARIS.INI");
  TIniFile ini;
  ini.Load(path);
  ini.WriteString("A", "k", "old");
  ini.Save();
  // A successful save leaves only the INI file in the folder.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"KVARIS.INI"});

  // The final rename cannot replace a folder: the save fails as a whole.
  const QString blocked = dir.filePath("blocked");
  ASSERT_TRUE(QDir().mkdir(blocked));
  ini.WriteString("A", "k", "new");
  EXPECT_THROW(ini.SaveAs(blocked), TKvError);
  EXPECT_TRUE(QFileInfo(blocked).isDir());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"KVARIS.INI"});
  EXPECT_EQ(TIniFile(path).ReadString("A", "k"), "old");
}
