// The user guide is part of the program: its command-line examples must run
// as written, in order, on a fresh database, and every picture it shows must
// be there.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/cli_runner.h"

namespace {

QString GuideText() {
  QFile f(QStringLiteral(KVARIS_SOURCE_DIR) + "/docs/guide.md");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
  return QString::fromUtf8(f.readAll());
}

// Splits a shell line into words; double quotes group, as the shell does
// for these plain examples.
QStringList ShellWords(const QString& line) {
  QStringList words;
  QString word;
  bool quoted = false, any = false;
  for (const QChar c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c.isSpace() && !quoted) {
      if (any) words << word;
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words << word;
  return words;
}

// The kvaris-cli lines of the guide's shell examples.
QStringList ExampleCommands(const QString& guide) {
  QStringList lines;
  bool inShell = false;
  for (const QString& line : guide.split('\n')) {
    if (line.startsWith("```")) {
      inShell = !inShell && line.trimmed() == "```sh";
      continue;
    }
    if (inShell && line.startsWith("kvaris-cli ")) lines << line;
  }
  return lines;
}

TEST(Guide, CommandLineExamplesRunInOrderOnAFreshDatabase) {
  const QStringList commands = ExampleCommands(GuideText());
  ASSERT_GE(commands.size(), 10);
  QTemporaryDir home;
  for (const QString& line : commands) {
    QStringList args = ShellWords(line).mid(1);
    for (QString& a : args)
      if (a.startsWith("~/")) a = home.path() + a.mid(1);
    // The examples use the user's own database; here it lives in the
    // temporary home.
    args.prepend(home.filePath("Base/"));
    args.prepend("--base");
    const TCliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << line.toStdString() << "\n" << r.err.toStdString() << r.out.toStdString();
  }
  // The pack saved by the example is where the guide says.
  EXPECT_EQ(QDir(home.filePath("ПФР/2010")).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(QDir(home.filePath("archives")).entryList({"*.zip"}, QDir::Files).size(), 1);
}

TEST(Guide, EveryPictureItShowsIsInTheDocsFolder) {
  const QString guide = GuideText();
  static const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\(([^)]+)\))"));
  int count = 0;
  for (auto it = picture.globalMatch(guide); it.hasNext(); ++count) {
    const QString file = it.next().captured(1);
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(KVARIS_SOURCE_DIR) + "/docs/" + file)) << file.toStdString();
  }
  EXPECT_GT(count, 0);
}

}  // namespace
