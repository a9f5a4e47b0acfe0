#include "ui/common/report_preview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/error.h"
#include "platform/report/prepared_report.h"

void PreviewReport(const TPreparedReport& report, const TReportPaintOptions& options, const QString& title,
                   QWidget* parent) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  QPrintPreviewDialog dialog(&printer, parent);
  dialog.setObjectName(QStringLiteral("TPreviewForm"));
  dialog.setWindowTitle(QStringLiteral("Предварительный просмотр: ") + title);
  dialog.resize(1000, 800);
  QString failure;
  // Painting runs inside the dialog's signal: an error is kept and shown
  // after the dialog, never thrown through the event loop.
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
    try {
      ReportPainter::Paint(report, *target, options);
    } catch (const TKvError& e) {
      failure = e.Text();
    }
  });
  dialog.exec();
  if (!failure.isEmpty()) throw TKvError(failure);
}
