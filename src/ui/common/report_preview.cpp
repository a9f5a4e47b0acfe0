/*
 * Runs the print preview modally and, once the window has closed, throws a TKvError carrying any
 * failure the preview recorded.
 */
#include "ui/common/report_preview.h"

#include "platform/error.h"
#include "platform/report/prepared_report.h"
#include "ui/common/preview_form.h"

void PreviewReport(const TPreparedReport& report, const TReportPaintOptions& options, const QString& title,
                   QWidget* parent) {
  TPreviewForm dialog(report, options, title, parent);
  dialog.exec();
  if (!dialog.Failure().isEmpty()) throw TKvError(dialog.Failure());
}
