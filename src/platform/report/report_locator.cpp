/*
 * Resolves a bare template file name against an ordered list of folders and loads it. Load reports
 * a miss by throwing.
 */
#include "platform/report/report_locator.h"

#include <QDir>
#include <QFileInfo>

#include "platform/error.h"

QString ReportLocator::Find(const QString& file, const QStringList& folders) {
  // Only a bare file name is looked up: a name with a folder in it would
  // leave the templates folder.
  if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file == ".." ||
      file == ".")
    return QString();
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    const QDir dir(folder);
    const QString exact = dir.filePath(file);
    // An exact name is tried before the case-insensitive scan of the folder's files, and the first
    // folder that holds the file wins.
    if (QFileInfo(exact).isFile()) return exact;
    for (const QString& entry : dir.entryList(QDir::Files))
      if (entry.compare(file, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
  }
  return QString();
}

TReportTemplatePtr ReportLocator::Load(const QString& file, const QStringList& folders) {
  const QString path = Find(file, folders);
  if (path.isEmpty()) {
    // The message names the path in the first non-empty folder, or the bare name when there is
    // none.
    QString shown = file;
    for (const QString& folder : folders)
      if (!folder.isEmpty()) {
        shown = QDir(folder).filePath(file);
        break;
      }
    throw TKvError(QStringLiteral("Не найден шаблон формы:\n") + shown);
  }
  return TReportTemplate::Load(path);
}
