#pragma once
// Runs the built kvaris-cli as a real process, for tests of subcommands.
#include <QString>
#include <QStringList>

struct TCliResult {
  int exitCode = -1;
  QString out;
  QString err;
};

QString KvarisCliPath();
TCliResult RunCli(const QStringList& args, const QByteArray& stdinData = {});
