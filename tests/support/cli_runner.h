#pragma once
// Runs the built kvaris-cli as a real process, for tests of subcommands.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct TCliResult {
  int exitCode = -1;
  QString out;
  QString err;
};

QString KvarisCliPath();
TCliResult RunCli(const QStringList& args, const QByteArray& stdinData = {});

// Tests on a database of their own in a temporary folder, handed to every
// run with --base.
class TCliBaseTest : public ::testing::Test {
protected:
  TCliResult Run(QStringList args) const {
    args.prepend(base);
    args.prepend(QStringLiteral("--base"));
    return RunCli(args);
  }
  // The database made by kvaris-cli itself, with one organisation.
  void OpenTestBase() const {
    ASSERT_TRUE(dir.isValid());
    const TCliResult r = Run({"db", "open", "--org-name", QString::fromUtf8("ТЕСТ"), "--regnum", "087-000-000001"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }

  // The object a --json run printed.
  static QJsonObject Json(const TCliResult& r);
  // The file of an organisation's table (not of the codes folder), found
  // without regard to case; empty when there is none.
  QString Table(const QString& name) const;

  QTemporaryDir dir;
  QString base = dir.filePath(QStringLiteral("Base"));
};
