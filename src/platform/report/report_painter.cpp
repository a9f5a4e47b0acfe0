#include "platform/report/report_painter.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "platform/error.h"

namespace {

void RequireGui() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw TKvError(QStringLiteral("Печать форм требует графической подсистемы (QGuiApplication)"));
}

QPageLayout LayoutOf(const TReportTemplate& r) {
  const bool landscape = r.orientation == TReportOrientation::Landscape;
  const QSizeF portrait = landscape ? QSizeF(r.pageHeight, r.pageWidth) : QSizeF(r.pageWidth, r.pageHeight);
  return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                     landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

class TPagePainter {
public:
  TPagePainter(QPainter& p, double dotsPerMm, const TReportPaintOptions& options)
      : p_(p), fitter_(options), dpmm_(dotsPerMm) {}

  // The next page of a paged device, whose painter coordinates start at
  // the paintable area (items are placed from the sheet's edge).
  // `turned`: the page is drawn a quarter turn onto a sheet of the other
  // orientation, its top along the sheet's left edge.
  void Page(const TPreparedPage& page, QPagedPaintDevice& device, bool turned) {
    const QPageLayout layout = device.pageLayout();
    const QRect paint = layout.paintRectPixels(device.logicalDpiX());
    const double sheetHeight = layout.fullRectPixels(device.logicalDpiX()).height();
    Page(page, QPointF(paint.left(), paint.top()), turned, sheetHeight);
  }

  // `origin`: where the painter's origin stands from the sheet's edge.
  void Page(const TPreparedPage& page, QPointF origin, bool turned = false, double sheetHeight = 0) {
    origin_ = origin;
    p_.save();
    if (turned)
      p_.setWorldTransform(QTransform(0, -1, 1, 0, origin_.y() - origin_.x(), sheetHeight - origin_.x() - origin_.y()),
                           true);
    const TReportTemplate& r = *page.report;
    for (const TPreparedItem& it : page.items) Item(r, it);
    p_.restore();
  }

private:
  double X(double mm) const { return mm * dpmm_ - origin_.x(); }
  double Y(double mm) const { return mm * dpmm_ - origin_.y(); }
  QRectF Rect(const TReportTemplate& r, double x, double y, double w, double h) const {
    return QRectF(X(r.marginLeft + x), Y(y), w * dpmm_, h * dpmm_);
  }

  QPen Pen(const TReportItem& item) const {
    QPen pen(Qt::black);
    pen.setWidthF(std::max(item.lineWidth * dpmm_, 1.0));
    if (item.dashed) pen.setStyle(Qt::DashLine);
    return pen;
  }

  // Fonts are made once per template item: the same items repeat on every
  // page of a run.
  const QFont& Font(const TReportTemplate& r, const TReportItem& item) {
    auto it = fonts_.find(&item);
    if (it != fonts_.end()) return *it;
    return *fonts_.insert(&item, fitter_.BaseFont(r, item));
  }

  static QColor Grey(const QString& percent) {
    const int v = 255 - percent.toInt() * 255 / 100;
    return QColor(v, v, v);
  }

  void Item(const TReportTemplate& r, const TPreparedItem& it) {
    const TReportItem& item = *it.item;
    switch (item.kind) {
      case TReportItem::Line:
        if (item.lineWidth <= 0) return;
        p_.setPen(Pen(item));
        p_.drawLine(QPointF(X(r.marginLeft + item.x), Y(it.top + item.y)),
                    QPointF(X(r.marginLeft + item.x2), Y(it.top + item.y2)));
        return;
      case TReportItem::Frame: {
        const QRectF rect = Rect(r, item.x, it.top + item.y, item.w, item.h);
        if (!item.fill.isEmpty()) p_.fillRect(rect, Grey(item.fill));
        if (item.lineWidth <= 0) return;
        p_.setPen(Pen(item));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(rect);
        return;
      }
      case TReportItem::Text: Text(r, it); return;
      case TReportItem::Cells: Cells(r, it); return;
    }
  }

  void Text(const TReportTemplate& r, const TPreparedItem& it) {
    const TReportItem& item = *it.item;
    const QRectF rect = Rect(r, item.x, it.top + item.y, item.w, item.h);
    if (!item.fill.isEmpty()) p_.fillRect(rect, Grey(item.fill));
    if (item.border.size() >= 4 && item.lineWidth > 0 && item.border.contains(QLatin1Char('l')) &&
        item.border.contains(QLatin1Char('t')) && item.border.contains(QLatin1Char('r')) &&
        item.border.contains(QLatin1Char('b'))) {
      // A whole box is one rectangle: a quarter of the drawing a PDF page
      // holds and compresses.
      p_.setPen(Pen(item));
      p_.setBrush(Qt::NoBrush);
      p_.drawRect(rect);
    } else if (!item.border.isEmpty() && item.lineWidth > 0) {
      p_.setPen(Pen(item));
      if (item.border.contains(QLatin1Char('l'))) p_.drawLine(rect.topLeft(), rect.bottomLeft());
      if (item.border.contains(QLatin1Char('t'))) p_.drawLine(rect.topLeft(), rect.topRight());
      if (item.border.contains(QLatin1Char('r'))) p_.drawLine(rect.topRight(), rect.bottomRight());
      if (item.border.contains(QLatin1Char('b'))) p_.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (it.text.isEmpty()) return;
    // Measured once: by the overflow check, or here (a constant caption
    // once for every page).
    const TTextFit& fit = fitter_.Fit(r, it);
    const QFont& base = Font(r, item);
    if (fit.pointSize == base.pointSizeF()) {
      p_.setFont(base);
    } else {
      QFont font = base;
      font.setPointSizeF(fit.pointSize);
      p_.setFont(font);
    }
    const double pad = 0.6 * dpmm_;
    const QRectF inner = rect.adjusted(pad, 0, -pad, 0);
    int flags = item.align;
    if (fit.wrap) flags |= Qt::TextWordWrap;
    if (fit.anywhere) flags |= Qt::TextWrapAnywhere;
    // What does not fit even so is printed whole down past its box (and
    // named in the protocol), never cut.
    if (!fit.fits) flags = (flags & ~Qt::AlignVertical_Mask) | Qt::AlignTop | Qt::TextDontClip;
    p_.setPen(Qt::black);
    p_.drawText(inner, flags, it.text);
  }

  void Cells(const TReportTemplate& r, const TPreparedItem& it) {
    const TReportItem& item = *it.item;
    const QString mask = item.mask.isEmpty() ? QString(item.count, QLatin1Char('#')) : item.mask;
    const QString chars = TReportFitter::CellChars(item, it.text);
    p_.setFont(Font(r, item));
    QPen pen = Pen(item);
    qsizetype next = 0;
    double x = item.x;
    for (QChar m : mask) {
      const QRectF cell = Rect(r, x, it.top + item.y, item.w, item.h);
      if (m == QLatin1Char('#')) {
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(cell);
        if (next < chars.size()) {
          p_.setPen(Qt::black);
          p_.drawText(cell, Qt::AlignCenter, QString(chars[next]));
        }
        ++next;
      } else if (m != QLatin1Char(' ')) {
        p_.setPen(Qt::black);
        p_.drawText(cell, Qt::AlignCenter, QString(m));
      }
      x += item.w;
    }
  }

  QPainter& p_;
  TReportFitter fitter_;
  double dpmm_ = 1;
  QPointF origin_;
  QHash<const TReportItem*, QFont> fonts_;
};

// A printer may refuse margins below its own; the sheet and its
// orientation are still set (items are placed from the sheet's edge).
void SetLayout(QPagedPaintDevice& device, const QPageLayout& layout) {
  if (device.setPageLayout(layout)) return;
  device.setPageSize(layout.pageSize());
  device.setPageOrientation(layout.orientation());
}

// Starts the next sheet for `page`. A PDF device takes each page's own
// sheet; any other keeps its sheet while printing (it would refuse, and
// say so on every page), and the page is turned onto it when their
// orientations differ. Tells whether the page is turned.
bool NextSheet(QPagedPaintDevice& device, const TPreparedPage& page) {
  const QPageLayout want = LayoutOf(*page.report);
  const bool pdf = device.paintEngine() && device.paintEngine()->type() == QPaintEngine::Pdf;
  if (pdf) SetLayout(device, want);
  device.newPage();
  return !pdf && device.pageLayout().orientation() != want.orientation();
}

}  // namespace

void ReportPainter::RegisterFonts() {
  RequireGui();
  static bool done = false;
  if (done) return;
  done = true;
  // The DejaVu files of the system, or copies beside the program.
  const QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"),
                               QStringLiteral("/usr/share/fonts/truetype/dejavu")};
  for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                           "DejaVuSans-BoldOblique.ttf", "DejaVuSansCondensed.ttf",
                           "DejaVuSansCondensed-Bold.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
    for (const QString& folder : folders) {
      const QString path = folder + QLatin1Char('/') + QLatin1String(name);
      if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) break;
    }
  }
}

void ReportPainter::Paint(const TPreparedReport& report, QPagedPaintDevice& device,
                          const TReportPaintOptions& options) {
  RegisterFonts();
  if (report.IsEmpty()) return;
  SetLayout(device, LayoutOf(*report.Page(0).report));
  QPainter painter;
  if (!painter.begin(&device)) throw TKvError(QStringLiteral("Не удалось начать печать"));
  painter.setRenderHint(QPainter::Antialiasing, true);
  TPagePainter pages(painter, device.logicalDpiX() / 25.4, options);
  for (int i = 0; i < report.PageCount(); ++i) {
    const TPreparedPage& page = report.Page(i);
    pages.Page(page, device, i > 0 && NextSheet(device, page));
  }
  painter.end();
}

void ReportPainter::PaintPage(const TPreparedReport& report, int index, QPainter& painter, double dotsPerMm,
                              const TReportPaintOptions& options) {
  RegisterFonts();
  if (index < 0 || index >= report.PageCount()) return;
  TPagePainter(painter, dotsPerMm, options).Page(report.Page(index), QPointF(0, 0));
}

QSizeF ReportPainter::SheetSize(const TPreparedPage& page) {
  return QSizeF(page.report->pageWidth, page.report->pageHeight);
}

void ReportPainter::WritePdf(const TPreparedReport& report, const QString& file, const TReportPaintOptions& options,
                             const QString& title) {
  RequireGui();
  if (report.IsEmpty()) throw TKvError(QStringLiteral("Нет страниц для записи в ") + file);
  // Written beside the target and renamed: a failed run leaves no half file.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) throw TKvError(QStringLiteral("Не удалось записать файл ") + file);
  {
    QPdfWriter writer(&out);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Кварис"));
    writer.setTitle(title.isEmpty() ? report.Page(0).report->title : title);
    Paint(report, writer, options);
  }
  if (!out.commit()) throw TKvError(QStringLiteral("Не удалось записать файл ") + file);
}

struct TReportPdfStream::TState {
  explicit TState(const QString& file) : out(file) {}
  QSaveFile out;
  std::unique_ptr<QPdfWriter> writer;
  QPainter painter;
  std::unique_ptr<TPagePainter> pages;
};

TReportPdfStream::TReportPdfStream(const QString& file, const TReportPaintOptions& options, const QString& title)
    : file_(file), options_(options), title_(title) {}

TReportPdfStream::~TReportPdfStream() {
  if (s_ && s_->painter.isActive()) s_->painter.end();
  // Without Finish the save file is dropped: no half file under the name.
}

void TReportPdfStream::Add(const TPreparedReport& report) {
  if (report.IsEmpty()) return;
  if (!s_) {
    RequireGui();
    ReportPainter::RegisterFonts();
    s_ = std::make_unique<TState>(file_);
    if (!s_->out.open(QIODevice::WriteOnly)) throw TKvError(QStringLiteral("Не удалось записать файл ") + file_);
    s_->writer = std::make_unique<QPdfWriter>(&s_->out);
    s_->writer->setResolution(600);
    s_->writer->setCreator(QStringLiteral("Кварис"));
    s_->writer->setTitle(title_.isEmpty() ? report.Page(0).report->title : title_);
    SetLayout(*s_->writer, LayoutOf(*report.Page(0).report));
    if (!s_->painter.begin(s_->writer.get())) throw TKvError(QStringLiteral("Не удалось записать файл ") + file_);
    s_->painter.setRenderHint(QPainter::Antialiasing, true);
    s_->pages = std::make_unique<TPagePainter>(s_->painter, s_->writer->logicalDpiX() / 25.4, options_);
  }
  for (const TPreparedPage& page : report.Pages()) {
    s_->pages->Page(page, *s_->writer, pages_ > 0 && NextSheet(*s_->writer, page));
    ++pages_;
  }
}

void TReportPdfStream::Finish() {
  if (!s_ || pages_ == 0) throw TKvError(QStringLiteral("Нет страниц для записи в ") + file_);
  s_->painter.end();
  s_->pages.reset();
  s_->writer.reset();
  if (!s_->out.commit()) throw TKvError(QStringLiteral("Не удалось записать файл ") + file_);
  s_.reset();
}
