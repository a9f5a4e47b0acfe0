#include "platform/report/report_painter.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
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
  TPagePainter(QPainter& p, QPagedPaintDevice& d, const TReportPaintOptions& options) : p_(p) {
    if (!options.fontFamily.trimmed().isEmpty() && QFontDatabase::hasFamily(options.fontFamily.trimmed()))
      family_ = options.fontFamily.trimmed();
    sizeDelta_ = options.sizeDelta;
    dpmm_ = d.logicalDpiX() / 25.4;
    // Painter coordinates start at the paintable area; items are placed
    // from the sheet's edge.
    const QRect paint = d.pageLayout().paintRectPixels(d.logicalDpiX());
    origin_ = QPointF(paint.left(), paint.top());
  }

  void Page(const TPreparedPage& page) {
    const TReportTemplate& r = *page.report;
    for (const TPreparedItem& it : page.items) Item(r, it);
  }

private:
  double X(double mm) const { return mm * dpmm_ - origin_.x(); }
  double Y(double mm) const { return mm * dpmm_ - origin_.y(); }
  QRectF Rect(const TReportTemplate& r, const TPreparedItem& it, double x, double y, double w, double h) const {
    (void)it;
    return QRectF(X(r.marginLeft + x), Y(y), w * dpmm_, h * dpmm_);
  }

  QPen Pen(const TReportItem& item) const {
    QPen pen(Qt::black);
    pen.setWidthF(std::max(item.lineWidth * dpmm_, 1.0));
    if (item.dashed) pen.setStyle(Qt::DashLine);
    return pen;
  }

  // Fonts and their metrics are made once per template item: the same
  // items repeat on every page of a run.
  struct TFontCache {
    QFont font;
    QFontMetricsF metrics{QFont()};
  };
  const TFontCache& Font(const TReportTemplate& r, const TReportItem& item) {
    auto it = fonts_.find(&item);
    if (it != fonts_.end()) return *it;
    QFont f(family_.isEmpty() ? r.fontFamily : family_);
    f.setPointSizeF(std::max(4.0, (item.fontSize > 0 ? item.fontSize : r.fontSize) + sizeDelta_));
    f.setBold(item.bold);
    f.setItalic(item.italic);
    f.setUnderline(item.underline);
    return *fonts_.insert(&item, TFontCache{f, QFontMetricsF(f, p_.device())});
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
        const QRectF rect = Rect(r, it, item.x, it.top + item.y, item.w, item.h);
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
    const QRectF rect = Rect(r, it, item.x, it.top + item.y, item.w, item.h);
    if (!item.fill.isEmpty()) p_.fillRect(rect, Grey(item.fill));
    if (!item.border.isEmpty() && item.lineWidth > 0) {
      p_.setPen(Pen(item));
      if (item.border.contains(QLatin1Char('l'))) p_.drawLine(rect.topLeft(), rect.bottomLeft());
      if (item.border.contains(QLatin1Char('t'))) p_.drawLine(rect.topLeft(), rect.topRight());
      if (item.border.contains(QLatin1Char('r'))) p_.drawLine(rect.topRight(), rect.bottomRight());
      if (item.border.contains(QLatin1Char('b'))) p_.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if (it.text.isEmpty()) return;
    const TFontCache& cached = Font(r, item);
    // A little air inside boxes so that text never touches a border.
    const double pad = 0.6 * dpmm_;
    const QRectF inner = rect.adjusted(pad, 0, -pad, 0);
    int flags = item.align;
    if (item.wrap) {
      flags |= Qt::TextWordWrap;
      p_.setFont(cached.font);
    } else {
      // A long value shrinks to its box rather than running past it.
      const QStringList lines = it.text.split(QLatin1Char('\n'));
      auto fits = [&](const QFontMetricsF& m) {
        double widest = 0;
        for (const QString& l : lines) widest = std::max(widest, m.horizontalAdvance(l));
        return widest <= inner.width() && m.height() * lines.size() <= inner.height() + 1;
      };
      if (fits(cached.metrics)) {
        p_.setFont(cached.font);
      } else {
        QFont font = cached.font;
        for (int guard = 0; guard < 12 && font.pointSizeF() > 4; ++guard) {
          font.setPointSizeF(font.pointSizeF() * 0.9);
          if (fits(QFontMetricsF(font, p_.device()))) break;
        }
        p_.setFont(font);
      }
    }
    p_.setPen(Qt::black);
    p_.drawText(inner, flags, it.text);
  }

  void Cells(const TReportTemplate& r, const TPreparedItem& it) {
    const TReportItem& item = *it.item;
    const QString mask = item.mask.isEmpty() ? QString(item.count, QLatin1Char('#')) : item.mask;
    // With separators in the mask only the value's letters and digits go
    // into the boxes: "123-456-789 01" fills "###-###-### ##".
    QString chars = it.text;
    if (!item.mask.isEmpty() && item.mask.count(QLatin1Char('#')) != item.mask.size()) {
      chars.clear();
      for (QChar c : it.text)
        if (c.isLetterOrNumber()) chars += c;
    }
    p_.setFont(Font(r, item).font);
    QPen pen = Pen(item);
    qsizetype next = 0;
    double x = item.x;
    for (QChar m : mask) {
      const QRectF cell = Rect(r, it, x, it.top + item.y, item.w, item.h);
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
  double dpmm_ = 1;
  QPointF origin_;
  QHash<const TReportItem*, TFontCache> fonts_;
  QString family_;
  int sizeDelta_ = 0;
};

// A printer may refuse margins below its own; the sheet and its
// orientation are still set (items are placed from the sheet's edge).
void SetLayout(QPagedPaintDevice& device, const QPageLayout& layout) {
  if (device.setPageLayout(layout)) return;
  device.setPageSize(layout.pageSize());
  device.setPageOrientation(layout.orientation());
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
  TPagePainter pages(painter, device, options);
  for (int i = 0; i < report.PageCount(); ++i) {
    const TPreparedPage& page = report.Page(i);
    if (i > 0) {
      SetLayout(device, LayoutOf(*page.report));
      device.newPage();
    }
    pages.Page(page);
  }
  painter.end();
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
    s_->pages = std::make_unique<TPagePainter>(s_->painter, *s_->writer, options_);
  }
  for (const TPreparedPage& page : report.Pages()) {
    if (pages_ > 0) {
      SetLayout(*s_->writer, LayoutOf(*page.report));
      s_->writer->newPage();
    }
    s_->pages->Page(page);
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
