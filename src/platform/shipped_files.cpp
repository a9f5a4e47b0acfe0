#include "platform/shipped_files.h"

#include <QDir>

namespace ShippedFiles {

QStringList Folders(const QString& programFolder) {
  if (programFolder.trimmed().isEmpty()) return {};
  const QDir program(programFolder);
  return {QDir::cleanPath(program.absolutePath()),
          QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/kvaris")))};
}

}  // namespace ShippedFiles
