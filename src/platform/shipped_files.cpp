/*
 * Builds the two search folders from the program's folder, each absolute and cleaned, and returns
 * the first regular file found under them.
 */
#include "platform/shipped_files.h"

#include <QDir>
#include <QFileInfo>

namespace ShippedFiles {

QStringList Folders(const QString& programFolder) {
  // A blank folder gives no folders, so Find returns empty instead of searching the current
  // directory.
  if (programFolder.trimmed().isEmpty()) return {};
  const QDir program(programFolder);
  return {QDir::cleanPath(program.absolutePath()),
          QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/kvaris")))};
}

QString Find(const QString& programFolder, const QString& relative) {
  for (const QString& folder : Folders(programFolder)) {
    const QString path = QDir(folder).filePath(relative);
    if (QFileInfo(path).isFile()) return path;
  }
  return {};
}

}  // namespace ShippedFiles
