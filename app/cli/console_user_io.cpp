/*
 * Console TUserIo: errors, warnings, information, status and progress go to stderr through one
 * shared stream. Questions are answered by the fixed answer given at construction, or else by
 * reading a line from stdin when input is interactive. Choosing a file or folder is a plain prompt
 * for a path. When input is not interactive, any prompt throws TKvError instead of waiting.
 */
#include "cli/console_user_io.h"

#include <unistd.h>

#include <QTextStream>
#include <cstdio>

#include "platform/error.h"

namespace {
QTextStream& Err() {
  static QTextStream s(stderr);
  return s;
}
}  // namespace

TConsoleUserIo::TConsoleUserIo(TAnswer answer, bool interactive) : answer_(answer), interactive_(interactive) {}
// Interactive means that stdin is a terminal.
TConsoleUserIo::TConsoleUserIo(TAnswer answer) : TConsoleUserIo(answer, isatty(STDIN_FILENO) != 0) {}

void TConsoleUserIo::Error(const QString& text) { Err() << "Ошибка: " << text << Qt::endl; }
void TConsoleUserIo::Warning(const QString& text) { Err() << "Предупреждение: " << text << Qt::endl; }
void TConsoleUserIo::Info(const QString& text) { Err() << text << Qt::endl; }
void TConsoleUserIo::Status(const QString& text) { Err() << text << Qt::endl; }

void TConsoleUserIo::Progress(int percent) {
  // A repeated percent is skipped, and nothing is drawn unless stderr is a terminal. "\r" redraws
  // the line in place, and 100 or more ends it with a newline.
  if (percent == lastPercent_ || !isatty(STDERR_FILENO)) return;
  lastPercent_ = percent;
  Err() << '\r' << percent << "%" << (percent >= 100 ? "\n" : "") << Qt::flush;
}

QString TConsoleUserIo::Prompt(const QString& text) {
  // Without a terminal a prompt would block or read nothing, so it throws instead.
  if (!interactive_)
    throw TKvError(QStringLiteral("Требуется ответ пользователя: ") + text);
  Err() << text << ' ' << Qt::flush;
  QTextStream in(stdin);
  return in.readLine().trimmed();
}

bool TConsoleUserIo::Ask(const QString& text, const QString& caption) {
  const QString q = caption.isEmpty() ? text : caption + ": " + text;
  switch (answer_) {
    case TAnswer::Yes: Err() << q << " — Да" << Qt::endl; return true;
    case TAnswer::No: Err() << q << " — Нет" << Qt::endl; return false;
    case TAnswer::Prompt: break;
  }
  // With no fixed answer and no terminal, the question is refused by throwing.
  if (!interactive_)
    throw TKvError(q + QStringLiteral(" (нет ответа: укажите --yes или --no)"));
  for (;;) {
    // The reply comes trimmed and is lowered here, so "Да" and " YES" both count. Any other reply
    // asks again.
    const QString a = Prompt(q + " [д/н]").toLower();
    if (a == "д" || a == "да" || a == "y" || a == "yes") return true;
    if (a == "н" || a == "нет" || a == "n" || a == "no") return false;
  }
}

// The directory and filter are ignored: the user types a path.
QString TConsoleUserIo::ChooseOpenFile(const QString& caption, const QString&, const QString&) {
  return Prompt(caption + ":");
}
QString TConsoleUserIo::ChooseSaveFile(const QString& caption, const QString&, const QString&) {
  return Prompt(caption + ":");
}
QString TConsoleUserIo::ChooseFolder(const QString& caption, const QString&) { return Prompt(caption + ":"); }
