#pragma once
// How the text-format checker CheckPSN is called and what its answer
// means. It is started as a process with a program and a list of
// arguments, never through a shell, so a blank, a quote or an "&" in a path
// or an option can never start anything else; hidden, in the temporary
// folder. Its report is a cp866 text file in the checker's own folder,
// named after the pack number.
#include <QString>
#include <QStringList>
#include <optional>

struct TCheckPsnCall {
  QString program;      // the checker as configured
  QStringList arguments;  // the pack file, then the options
  QString workingFolder;  // the temporary folder
  QString reportPath;     // where its report will be; empty when the pack name gives none

  // program: CheckPSNFile; packFile: the temporary copy of the pack;
  // options: CheckPSNOpt; tempFolder: the temporary folder.
  static TCheckPsnCall Make(const QString& program, const QString& packFile, const QString& options,
                            const QString& tempFolder);

  // The options as the checker takes them: unchanged, or, when the
  // program's path names CHECKPSN in any case, each character a word of
  // its own ("U#" gives "U", "#").
  static QStringList OptionArguments(const QString& program, const QString& options);

  // The report's name: the characters 7-8 and 10-12 of the pack file name
  // + ".log" ("00012300.007" gives "00007.log"); nullopt when the name is
  // too short or those characters could make anything but a plain name in
  // the checker's folder.
  static std::optional<QString> ReportName(const QString& packFileName);

  // What the exit code means (its low byte only): nullopt for 0-9 (the
  // report is to be shown), else the error text.
  static std::optional<QString> ExitCodeError(int exitCode);
};
