#pragma once
// kvaris-cli: subcommands register themselves with KV_CLI_COMMAND in their
// own file; main() finds the longest registered name that the arguments
// start with ("table info", "pack dump" …) and runs it.
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <functional>
#include <memory>

#include "platform/error.h"
#include "platform/user_io.h"

class TCliContext {
public:
  TCliContext(QStringList args, TUserIo& io);

  // Global options, already taken from the arguments.
  QString iniFile;   // --ini FILE
  QString baseDir;   // --base DIR
  bool json = false; // --json

  TUserIo& io;
  QTextStream& out();  // stdout, UTF-8

  // Subcommand options. Each removes what it takes from the arguments.
  bool TakeFlag(const QString& name);
  QString TakeOption(const QString& name, const QString& def = QString());
  // The remaining positional arguments; throws TUsageError on an unknown
  // option or when the count is outside [min, max].
  QStringList Positionals(int min, int max);

private:
  QStringList args_;
};

struct TCliCommand {
  QString name;     // "table info"
  QString usage;    // "FILE [--tag NAME] [--json]"
  QString summary;  // one line for the command list
  QString help;     // the rest of --help
  std::function<int(TCliContext&)> run;
};

class TCliRegistry {
public:
  static TCliRegistry& Instance();
  void Add(TCliCommand cmd);
  const std::vector<TCliCommand>& Commands() const { return commands_; }

private:
  std::vector<TCliCommand> commands_;
};

struct TCliRegistrar {
  explicit TCliRegistrar(TCliCommand cmd) { TCliRegistry::Instance().Add(std::move(cmd)); }
};

#define KV_CLI_CONCAT2(a, b) a##b
#define KV_CLI_CONCAT(a, b) KV_CLI_CONCAT2(a, b)
#define KV_CLI_COMMAND(...) \
  static const TCliRegistrar KV_CLI_CONCAT(kvCliRegistrar_, __LINE__)(TCliCommand{__VA_ARGS__})
