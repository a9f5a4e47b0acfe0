/*
 * Runs kvaris-cli with each argument list and checks its exit code together with a fragment of
 * stdout and of stderr. It expects 0 for help and version, and 2 for an unknown command, an
 * unknown option, extra arguments or an option missing its value.
 */
#include <gtest/gtest.h>

#include "support/cli_runner.h"

TEST(Cli, HelpAndExitCodes) {
  struct {
    QStringList args;
    int exitCode;
    const char* outContains;
    const char* errContains;
  } cases[] = {
      {{}, 0, "Команды:", ""},
      {{"--help"}, 0, "version", ""},
      {{"version", "--help"}, 0, "Использование: kvaris-cli version", ""},
      {{"version"}, 0, "kvaris-cli ", ""},
      {{"no-such-command"}, 2, "", "Неизвестная команда"},
      {{"version", "--bogus"}, 2, "", "Неизвестный параметр --bogus"},
      {{"version", "extra"}, 2, "", "Лишние аргументы"},
      {{"--ini"}, 2, "", "Не задано значение параметра --ini"},
  };
  for (const auto& c : cases) {
    const TCliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
    // An empty fragment is contained in any text, so such cases check only the other stream.
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(c.outContains))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.errContains))) << r.err.toStdString();
  }
}
