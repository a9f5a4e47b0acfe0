#pragma once
// Where a template file is taken from: the templates folder of the
// settings first (a user may put a changed form there), then the folder
// the shipped templates are installed in, beside the program. A file is
// found without regard to the case of its name.
#include <QString>
#include <QStringList>

#include "platform/report/report_template.h"

namespace ReportLocator {
// The path of `file` in the first folder that holds it; empty when none does.
QString Find(const QString& file, const QStringList& folders);
// Loads `file` from the folders. Missing: TKvError "Не найден шаблон
// формы:\n" + the path in the first folder (or the bare name without folders).
TReportTemplatePtr Load(const QString& file, const QStringList& folders);
}  // namespace ReportLocator
