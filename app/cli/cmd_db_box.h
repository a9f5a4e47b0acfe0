#pragma once
// How a subcommand that opens the database gets its data module: the
// program folder is the folder of kvaris-cli, and the global --ini and
// --base options say where the settings and the database are.
#include <QCoreApplication>

#include "cli/cli.h"
#include "storage/data_box.h"

inline TDataBoxOptions CliDataBoxOptions(const TCliContext& ctx) {
  TDataBoxOptions o;
  o.programFolder = QCoreApplication::applicationDirPath();
  o.programVersion = QStringLiteral(KVARIS_VERSION);
  o.iniPath = ctx.iniFile;
  o.baseFolder = ctx.baseDir;
  return o;
}
