/*
 * Registers "version", which accepts no arguments and prints the program name with KVARIS_VERSION.
 */
#include <QCoreApplication>

#include "cli/cli.h"

KV_CLI_COMMAND("version", "", "Версия программы", "",
               [](TCliContext& ctx) {
                 ctx.Positionals(0, 0);
                 ctx.out() << "kvaris-cli " << KVARIS_VERSION << '\n';
                 return 0;
               });
