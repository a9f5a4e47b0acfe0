/*
 * Starts the built kvaris-cli as a child process, feeds it any given standard input and collects
 * its exit code and both output streams as UTF-8; the base test class parses the JSON it prints
 * and finds table files under its own database folder.
 */
#include "support/cli_runner.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QProcess>

QString KvarisCliPath() {
  const QByteArray dir = qgetenv("KVARIS_BIN_DIR");
  return (dir.isEmpty() ? QStringLiteral(KVARIS_BIN_DIR) : QString::fromLocal8Bit(dir)) + "/kvaris-cli";
}

TCliResult RunCli(const QStringList& args, const QByteArray& stdinData) {
  QProcess p;
  p.start(KvarisCliPath(), args);
  p.waitForStarted();
  if (!stdinData.isEmpty()) p.write(stdinData);
  p.closeWriteChannel();
  p.waitForFinished(120000);
  TCliResult r;
  // A crash or kill yields -1 instead of an exit code, so it is never read as success.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QJsonObject TCliBaseTest::Json(const TCliResult& r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }

QString TCliBaseTest::Table(const QString& name) const {
  QDirIterator it(base, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileInfo().fileName().compare(name, Qt::CaseInsensitive) == 0 && !path.contains(QStringLiteral("/Codes/")))
      return path;
  }
  return {};
}
