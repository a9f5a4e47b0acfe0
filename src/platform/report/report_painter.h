#pragma once
// Paints prepared pages onto a paged device (QPdfWriter for PDF files,
// QPrinter for printing), or one page onto any painter (the preview's
// sheets). Needs a QGuiApplication; the offscreen platform will do.
#include <QSizeF>
#include <QString>
#include <memory>

#include "platform/report/prepared_report.h"
#include "platform/report/report_fit.h"

class QPagedPaintDevice;
class QPainter;

namespace ReportPainter {
// Paints every page, setting each page's size and orientation on the
// device. A device that cannot change its sheet while printing (a printer
// other than PDF, a print preview) keeps the first page's sheet, and a page
// of the other orientation is turned onto it whole. Throws TKvError without
// a QGuiApplication or when the device cannot be painted on.
void Paint(const TPreparedReport& report, QPagedPaintDevice& device, const TReportPaintOptions& options = {});
// Writes a PDF file with the fonts embedded. Throws TKvError when the file
// cannot be written; a report without pages is refused.
void WritePdf(const TPreparedReport& report, const QString& file, const TReportPaintOptions& options = {},
              const QString& title = QString());
// Paints page `index` alone, its sheet's top-left corner at the painter's
// origin, at `dotsPerMm` device pixels a millimetre (fonts follow the
// device's own resolution): a preview shows every page on its own sheet,
// in its own orientation.
void PaintPage(const TPreparedReport& report, int index, QPainter& painter, double dotsPerMm,
               const TReportPaintOptions& options = {});
// The page's sheet in millimetres, as the page stands (landscape: wider).
QSizeF SheetSize(const TPreparedPage& page);
// Makes the shipped DejaVu fonts known to the painter (done once).
void RegisterFonts();
}  // namespace ReportPainter

// A PDF written report by report, each one's pages after the last: a long
// run (every pack's forms) never holds more than one report in memory.
// The file appears under its name only when Finish succeeds.
class TReportPdfStream {
public:
  TReportPdfStream(const QString& file, const TReportPaintOptions& options = {}, const QString& title = QString());
  ~TReportPdfStream();
  // Throws TKvError when the file cannot be written.
  void Add(const TPreparedReport& report);
  int PageCount() const { return pages_; }
  // Throws TKvError when nothing was added or the file cannot be written.
  void Finish();

private:
  struct TState;
  std::unique_ptr<TState> s_;
  QString file_;
  TReportPaintOptions options_;
  QString title_;
  int pages_ = 0;
};
