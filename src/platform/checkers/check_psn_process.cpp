/*
 * Runs the checker through QProcess with all three standard streams on the null device. Its end is
 * reported either through the finished callback or through Wait's return value. The stopping_ flag
 * marks a kill made by Terminate or by the destructor, so that such an end never reaches the
 * callback.
 */
#include "platform/checkers/check_psn_process.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

TCheckPsnProcess::TCheckPsnProcess(QObject* parent) : QObject(parent) {
  // The checker talks through its exit code and its report only.
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setStandardOutputFile(QProcess::nullDevice());
  process_.setStandardErrorFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
  // Hidden: the checker is a console program that must not flash a window.
  process_.setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments* a) { a->flags |= CREATE_NO_WINDOW; });
#endif
  QObject::connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    // The flag is read and cleared here, so the next run starts unmarked. A crash is reported as
    // -1.
    const bool stopped = stopping_;
    stopping_ = false;
    if (stopped || !finished) return;
    finished(status == QProcess::NormalExit ? code : -1);
  });
}

TCheckPsnProcess::~TCheckPsnProcess() {
  if (process_.state() != QProcess::NotRunning) {
    // The flag is set before the kill, so the finished handler, if it runs during the wait, does
    // not call the callback of an object that is being destroyed.
    stopping_ = true;
    process_.kill();
    process_.waitForFinished(5000);
  }
}

bool TCheckPsnProcess::Start(const TCheckPsnCall& call, QString* error) {
  if (Running()) {
    if (error) *error = QStringLiteral("Программа уже запущена.");
    return false;
  }
  stopping_ = false;
  process_.setProgram(call.program);
  process_.setArguments(call.arguments);
  process_.setWorkingDirectory(call.workingFolder);
  // NotOpen is used because no channel is read or written.
  process_.start(QIODevice::NotOpen);
  if (!process_.waitForStarted(30000)) {
    if (error) *error = process_.errorString();
    return false;
  }
  return true;
}

bool TCheckPsnProcess::Running() const { return process_.state() != QProcess::NotRunning; }

bool TCheckPsnProcess::Terminate() {
  if (!Running()) return false;
  stopping_ = true;
  process_.kill();
  return process_.waitForFinished(10000);
}

std::optional<int> TCheckPsnProcess::Wait(int msecs) {
  // Returns nullopt both when msecs pass before the end and when the process crashed or was
  // killed.
  if (Running() && !process_.waitForFinished(msecs)) return std::nullopt;
  if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return process_.exitCode();
}
