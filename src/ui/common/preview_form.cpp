/*
 * Shows a prepared report one page at a time. Each page is painted into an image sized from that
 * page's own sheet and the current zoom. page_, scale_ and fitWidth_ are shared by the paging,
 * zoom and print commands. Every page change goes through ShowPage, which clamps the index, keeps
 * the spin box in step and repaints, through FitWidth while fitWidth_ holds and through Render
 * otherwise. A TKvError from painting or printing is stored in failure_ and the dialog is
 * rejected. Once failure_ is set, Render paints nothing more.
 */
#include "ui/common/preview_form.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>

#include "platform/error.h"
#include "ui_preview_form.h"

namespace {

// Screen pixels a millimetre at life size.
double ScreenDotsPerMm(const QWidget* w) { return w->logicalDpiX() / 25.4; }

}  // namespace

TPreviewForm::TPreviewForm(const TPreparedReport& report, const TReportPaintOptions& options, const QString& title,
                           QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPreviewForm>()), report_(report), options_(options) {
  ui_->setupUi(this);
  setWindowTitle(QStringLiteral("Предварительный просмотр: ") + title);
  // The range is kept at no less than 1, so a report with no pages still gives the spin box a
  // valid range.
  ui_->SE_Page->setRange(1, qMax(1, report_.PageCount()));
  ui_->LB_Pages->setText(QStringLiteral("из %1").arg(report_.PageCount()));
  connect(ui_->BB_First, &QToolButton::clicked, this, [this] { ShowPage(0); });
  connect(ui_->BB_Prior, &QToolButton::clicked, this, [this] { ShowPage(page_ - 1); });
  connect(ui_->BB_Next, &QToolButton::clicked, this, [this] { ShowPage(page_ + 1); });
  connect(ui_->BB_Last, &QToolButton::clicked, this, [this] { ShowPage(report_.PageCount() - 1); });
  // The spin box counts from 1, while page_ counts from 0.
  connect(ui_->SE_Page, &QSpinBox::valueChanged, this, [this](int v) { ShowPage(v - 1); });
  connect(ui_->BB_ZoomIn, &QToolButton::clicked, this, [this] { Zoom(1.25); });
  connect(ui_->BB_ZoomOut, &QToolButton::clicked, this, [this] { Zoom(0.8); });
  connect(ui_->BB_FitWidth, &QToolButton::clicked, this, [this] {
    fitWidth_ = true;
    FitWidth();
  });
  connect(ui_->BB_WholePage, &QToolButton::clicked, this, [this] { FitPage(); });
  connect(ui_->BB_Print, &QPushButton::clicked, this, [this] { Print(); });
  connect(ui_->BB_Close, &QPushButton::clicked, this, &QDialog::reject);
  ShowPage(0);
}

TPreviewForm::~TPreviewForm() = default;

void TPreviewForm::ShowPage(int index) {
  if (report_.IsEmpty()) return;
  page_ = qBound(0, index, report_.PageCount() - 1);
  // The signal is blocked so that setting the box does not fire valueChanged and call ShowPage
  // again.
  if (ui_->SE_Page->value() != page_ + 1) {
    const QSignalBlocker quiet(ui_->SE_Page);
    ui_->SE_Page->setValue(page_ + 1);
  }
  if (fitWidth_) FitWidth();
  else Render();
}

// The sheet of the current page, drawn for the screen at the zoom.
void TPreviewForm::Render() {
  if (report_.IsEmpty() || !failure_.isEmpty()) return;
  // dpmm is the number of image pixels per millimetre of sheet. At 96 dpi, scale 1 and a device
  // pixel ratio of 2 it is 96 / 25.4 × 2 ≈ 7.56, so a sheet 210 mm wide gives an image 1587 pixels
  // wide.
  const double dpmm = ScreenDotsPerMm(this) * scale_ * devicePixelRatioF();
  const QSizeF sheet = ReportPainter::SheetSize(report_.Page(page_));
  // qMax keeps each side at least 1 pixel, even for a tiny zoom of a tiny sheet.
  QImage image(qMax(1, qRound(sheet.width() * dpmm)), qMax(1, qRound(sheet.height() * dpmm)), QImage::Format_RGB32);
  // The resolution is stored as dots per metre, that is dpmm × 1000.
  image.setDotsPerMeterX(qRound(dpmm * 1000));
  image.setDotsPerMeterY(qRound(dpmm * 1000));
  image.fill(Qt::white);
  try {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    ReportPainter::PaintPage(report_, page_, painter, dpmm, options_);
  } catch (const TKvError& e) {
    // Said by the caller once the window is closed: nothing is thrown
    // through the event loop.
    failure_ = e.Text();
    reject();
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  // The pixmap is marked with the screen's ratio so that the label shows it at its logical size,
  // not enlarged.
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  ui_->LB_Sheet->setPixmap(pixmap);
  // The label is resized to the pixmap so that the scroll area's scroll bars follow the sheet.
  ui_->LB_Sheet->resize(pixmap.deviceIndependentSize().toSize());
}

void TPreviewForm::Zoom(double factor) {
  fitWidth_ = false;
  // The scale stays within 0.1 to 8. Zooming in from 1 gives 1.25, and zooming out from there
  // comes back to 1.
  scale_ = qBound(0.1, scale_ * factor, 8.0);
  Render();
}

void TPreviewForm::FitWidth() {
  if (report_.IsEmpty()) return;
  const double width = ReportPainter::SheetSize(report_.Page(page_)).width() * ScreenDotsPerMm(this);
  // 8 pixels are left as a margin. For a 210 mm sheet at 96 dpi, about 794 pixels at life size, an
  // 800-pixel viewport gives a scale of 792 / 794 ≈ 0.998.
  const int room = ui_->SA_Sheet->viewport()->width() - 8;
  scale_ = qBound(0.1, room / width, 8.0);
  Render();
}

void TPreviewForm::FitPage() {
  if (report_.IsEmpty()) return;
  fitWidth_ = false;
  const QSizeF sheet = ReportPainter::SheetSize(report_.Page(page_)) * ScreenDotsPerMm(this);
  const QSize room = ui_->SA_Sheet->viewport()->size() - QSize(8, 8);
  // The smaller of the two ratios is taken so that both the width and the height of the sheet fit
  // in the viewport.
  scale_ = qBound(0.1, qMin(room.width() / sheet.width(), room.height() / sheet.height()), 8.0);
  Render();
}

// The printer keeps its sheet for the whole job: the painter turns a page
// of the other orientation onto it.
void TPreviewForm::Print() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(windowTitle());
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("TPrintDialog"));
  // When the print dialog is cancelled, nothing is printed and failure_ is left as it was.
  if (dialog.exec() != QDialog::Accepted) return;
  try {
    ReportPainter::Paint(report_, printer, options_);
  } catch (const TKvError& e) {
    failure_ = e.Text();
    reject();
  }
}

void TPreviewForm::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown: ShowPage(page_ + 1); return;
    case Qt::Key_PageUp: ShowPage(page_ - 1); return;
    case Qt::Key_Home:
      // Only Ctrl+Home and Ctrl+End jump to the first or last page; plain Home and End go on to
      // QDialog.
      if (event->modifiers() & Qt::ControlModifier) return ShowPage(0);
      break;
    case Qt::Key_End:
      if (event->modifiers() & Qt::ControlModifier) return ShowPage(report_.PageCount() - 1);
      break;
    default: break;
  }
  QDialog::keyPressEvent(event);
}

void TPreviewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // While the width is followed, a new window size changes the scale too.
  if (fitWidth_) FitWidth();
}
