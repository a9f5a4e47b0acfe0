// kvaris: the desktop program.
#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

#include "ui/main/kvaris_program.h"

namespace {

void Usage(QTextStream& s) {
  s << "Использование: kvaris [--ini FILE] [--base DIR]\n\n"
       "  --ini FILE   файл настроек (по умолчанию KVARIS.INI рядом с программой)\n"
       "  --base DIR   корневой каталог базы данных\n\n"
       "Те же задачи без окон выполняет kvaris-cli.\n";
}

// Without a display QApplication cannot start; say what to use instead.
bool HasDisplay() {
  // An explicitly chosen Qt platform plugin is taken as able to start, so only without it does the
  // check look at DISPLAY or WAYLAND_DISPLAY.
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  TKvarisStart start;
  start.version = QStringLiteral(KVARIS_VERSION);
  QTextStream err(stderr);
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    // Reads the option's value from the next argument and moves i past it; an option given last
    // with no value exits at once with code 2.
    auto value = [&]() -> QString {
      if (i + 1 >= argc) {
        err << "Не задано значение параметра " << a << Qt::endl;
        std::exit(2);
      }
      return QString::fromLocal8Bit(argv[++i]);
    };
    // Both forms are accepted, "--ini FILE" and "--ini=FILE": mid(6) drops the six characters of
    // "--ini=", and mid(7) the seven of "--base=".
    if (a == "--ini") start.iniPath = value();
    else if (a.startsWith("--ini=")) start.iniPath = a.mid(6);
    else if (a == "--base") start.baseFolder = value();
    else if (a.startsWith("--base=")) start.baseFolder = a.mid(7);
    else if (a == "--help" || a == "-h") {
      QTextStream out(stdout);
      Usage(out);
      return 0;
    } else if (a.startsWith('-') && !a.startsWith("-platform") && !a.startsWith("-style")) {
      err << "Неизвестный параметр " << a << "\n\n";
      Usage(err);
      return 2;
    }
  }
  // Runs before QApplication is constructed, so a headless start prints where to go and returns 1.
  if (!HasDisplay()) {
    err << "kvaris: нет графического дисплея (переменная DISPLAY не задана), окно программы открыть нельзя.\n"
           "Работа без окон: kvaris-cli (например, build/app/kvaris-cli db open; справка: kvaris-cli --help).\n";
    return 1;
  }

  QApplication app(argc, argv);
  TKvarisProgram program;
  // Another running copy and a cancelled start both end with 0, a failed start with 1; only
  // kStarted reaches the event loop.
  switch (program.Start(start)) {
    case TKvarisProgram::kStarted: break;
    case TKvarisProgram::kOtherCopy: return 0;
    case TKvarisProgram::kCancelled: return 0;
    case TKvarisProgram::kFailed: return 1;
  }
  const int rc = app.exec();
  // Finish runs after the event loop returns, and the loop's own code becomes the exit code.
  program.Finish();
  return rc;
}
