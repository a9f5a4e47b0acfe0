/*
 * Entry point of kvaris-cli, plus TCliContext argument handling and the command registry. main
 * picks a GUI or core application and strips the global options wherever they appear. It then
 * matches the longest registered command name at the front of the remaining arguments and runs
 * that command with what follows. A usage error prints the command's help and returns 2, and any
 * other TKvError returns 1. Help requests and unknown commands print the command overview.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>
#include <QTextStream>
#include <cstdio>

#include "cli/cli.h"
#include "cli/console_user_io.h"

TCliContext::TCliContext(QStringList args, TUserIo& io_) : io(io_), args_(std::move(args)) {}

QTextStream& TCliContext::out() {
  static QTextStream s(stdout);
  return s;
}

// Removes every occurrence of the flag and reports whether there was any.
bool TCliContext::TakeFlag(const QString& name) { return args_.removeAll(name) > 0; }

// Accepts "--name value" and "--name=value". The first occurrence is removed along with its value
// and returned, so ["--year","2021"] gives "2021". def is returned when the option is absent.
QString TCliContext::TakeOption(const QString& name, const QString& def) {
  for (int i = 0; i < args_.size(); ++i) {
    if (args_[i] == name) {
      if (i + 1 >= args_.size()) throw TUsageError(QStringLiteral("Не задано значение параметра ") + name);
      const QString v = args_[i + 1];
      args_.remove(i, 2);
      return v;
    }
    if (args_[i].startsWith(name + '=')) {
      const QString v = args_[i].mid(name.size() + 1);
      args_.remove(i);
      return v;
    }
  }
  return def;
}

// Meant to run after all options are taken: anything left starting with "--" is unknown. A
// negative max means no upper limit.
QStringList TCliContext::Positionals(int min, int max) {
  for (const QString& a : args_)
    if (a.startsWith("--")) throw TUsageError(QStringLiteral("Неизвестный параметр ") + a);
  if (args_.size() < min) throw TUsageError(QStringLiteral("Не хватает аргументов"));
  // Everything from index max onward is reported as extra.
  if (max >= 0 && args_.size() > max) throw TUsageError(QStringLiteral("Лишние аргументы: ") + args_.mid(max).join(' '));
  return args_;
}

TCliRegistry& TCliRegistry::Instance() {
  static TCliRegistry r;
  return r;
}

void TCliRegistry::Add(TCliCommand cmd) { commands_.push_back(std::move(cmd)); }

namespace {
QTextStream& Err() {
  static QTextStream s(stderr);
  return s;
}

void PrintOverview(QTextStream& s) {
  s << "Использование: kvaris-cli [--ini FILE] [--base DIR] [--json] [--yes|--no] COMMAND ...\n\n"
       "Команды:\n";
  auto cmds = TCliRegistry::Instance().Commands();
  // Sorts a copy by name for display.
  std::sort(cmds.begin(), cmds.end(), [](auto& a, auto& b) { return a.name < b.name; });
  for (const auto& c : cmds) s << "  " << c.name.leftJustified(16) << ' ' << c.summary << '\n';
  s << "\nСправка по команде: kvaris-cli COMMAND --help\n";
}

void PrintHelp(QTextStream& s, const TCliCommand& c) {
  s << "Использование: kvaris-cli " << c.name << (c.usage.isEmpty() ? "" : " ") << c.usage << "\n\n"
    << c.summary << '\n';
  if (!c.help.isEmpty()) s << '\n' << c.help << '\n';
}

// The registered command whose words the arguments start with; the longest wins.
const TCliCommand* Match(const QStringList& args, int& used) {
  const TCliCommand* best = nullptr;
  used = 0;
  for (const auto& c : TCliRegistry::Instance().Commands()) {
    const QStringList words = c.name.split(' ');
    // Skips names longer than the arguments and names no longer than the current best. So
    // "statement rows add" wins over a shorter prefix whatever the registration order.
    if (words.size() > args.size() || words.size() <= used) continue;
    if (args.mid(0, words.size()) == words) {
      best = &c;
      used = int(words.size());
    }
  }
  return best;
}
}  // namespace

namespace {
// The report commands paint with fonts, which needs a QGuiApplication; the
// offscreen platform serves a console without a display. The other
// commands keep the plain core application.
bool NeedsGui(int argc, char** argv) {
  QByteArray command;
  bool pdf = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray a(argv[i]);
    // Skips the value of --ini and --base so it is not taken as the command name. The first
    // argument not starting with "-" is the command.
    if (a == "--ini" || a == "--base") ++i;
    else if (command.isEmpty() && !a.startsWith("-")) command = a;
    else if (a == "--pdf" || a.startsWith("--pdf=")) pdf = true;
  }
  // A document's printed form is painted too.
  return command == "report" || ((command == "doc" || command == "statement" || command == "pack") && pdf);
}
}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<QCoreApplication> gui;
  if (NeedsGui(argc, argv)) {
    // An existing QT_QPA_PLATFORM setting is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    gui = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    gui = std::make_unique<QCoreApplication>(argc, argv);
  }
  QCoreApplication& app = *gui;
  QCoreApplication::setApplicationName(QStringLiteral("Кварис"));
  QStringList args = app.arguments().mid(1);

  TConsoleUserIo::TAnswer answer = TConsoleUserIo::TAnswer::Prompt;
  QString ini, base;
  bool json = false, help = false;
  QStringList rest;
  // Global options are recognised anywhere, even after the command words. This also means --help
  // after a command shows that command's help.
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    auto value = [&](const QString& name) -> QString {
      if (i + 1 >= args.size()) {
        Err() << "Не задано значение параметра " << name << Qt::endl;
        // Exits with 2, the same code as a usage error.
        std::exit(2);
      }
      return args[++i];
    };
    if (a == "--ini") ini = value(a);
    else if (a == "--base") base = value(a);
    else if (a == "--json") json = true;
    else if (a == "--yes") answer = TConsoleUserIo::TAnswer::Yes;
    else if (a == "--no") answer = TConsoleUserIo::TAnswer::No;
    else if (a == "--help" || a == "-h") help = true;
    else rest << a;
  }

  int used = 0;
  const TCliCommand* cmd = Match(rest, used);
  if (!cmd) {
    // No arguments, or --help without a command, prints the overview to stdout with code 0.
    if (help || rest.isEmpty()) {
      QTextStream out(stdout);
      PrintOverview(out);
      return 0;
    }
    Err() << "Неизвестная команда: " << rest.join(' ') << "\n\n";
    PrintOverview(Err());
    return 2;
  }
  if (help) {
    QTextStream out(stdout);
    PrintHelp(out, *cmd);
    return 0;
  }

  TConsoleUserIo io(answer);
  TCliContext ctx(rest.mid(used), io);
  ctx.iniFile = ini;
  ctx.baseDir = base;
  ctx.json = json;
  try {
    const int rc = cmd->run(ctx);
    // stdout is flushed before returning, and before any message to stderr on the error paths.
    ctx.out().flush();
    return rc;
  } catch (const TUsageError& e) {
    ctx.out().flush();
    // The error text goes first, then the command's usage, both on stderr.
    Err() << e.Text() << "\n\n";
    PrintHelp(Err(), *cmd);
    return 2;
  } catch (const TKvError& e) {
    ctx.out().flush();
    io.Error(e.Text());
    return 1;
  }
}
