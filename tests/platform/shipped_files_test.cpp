// The shipped templates are found beside the program (build tree, portable
// copy) and in ../share/kvaris (installed package), beside first.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/report/report_locator.h"
#include "platform/shipped_files.h"

namespace {

void Touch(const QString& path, const QByteArray& text) {
  // Parent folders are created first, because each layout is a nested path under a fresh temporary
  // root.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  // An absent or unreadable file gives an empty array, so a wrong result fails the comparison
  // instead of aborting.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(ShippedFiles, InstalledLayoutFindsTheShareFolder) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString bin = root.filePath("usr/bin");
  QDir().mkpath(bin);
  Touch(root.filePath("usr/share/kvaris/ADV1.frf"), "share");
  // Only usr/share/kvaris holds the file and usr/bin is empty, so the search must reach the share
  // folder from bin.
  const QString found = ReportLocator::Find("ADV1.frf", ShippedFiles::Folders(bin));
  ASSERT_FALSE(found.isEmpty());
  EXPECT_EQ(Read(found), "share");
}

TEST(ShippedFiles, FileBesideTheProgramWinsOverTheShareFolder) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString bin = root.filePath("usr/bin");
  Touch(bin + "/template_IN20.xml", "beside");
  Touch(root.filePath("usr/share/kvaris/template_IN20.xml"), "share");
  // Even with a trailing slash on bin, Folders must return exactly two cleaned paths, bin first.
  const QStringList folders = ShippedFiles::Folders(bin + "/");
  ASSERT_EQ(folders.size(), 2);
  EXPECT_EQ(folders[0], QDir::cleanPath(bin));
  EXPECT_EQ(folders[1], QDir::cleanPath(root.filePath("usr/share/kvaris")));
  EXPECT_EQ(Read(ReportLocator::Find("template_IN20.xml", folders)), "beside");
}

TEST(ShippedFiles, NoProgramFolderSearchesNothing) {
  // An empty folder must not turn into the current directory or the root.
  EXPECT_TRUE(ShippedFiles::Folders("").isEmpty());
  // Whitespace alone counts as no folder too.
  EXPECT_TRUE(ShippedFiles::Folders("  ").isEmpty());
}
