#pragma once
// The print preview of prepared pages: one sheet at a time, each in its
// own size and orientation (an inventory upright, an SZV-4-2 sheet lying),
// with paging, zoom and printing. Qt's own preview lays every page on the
// first page's sheet, so a landscape page of a pack came out turned.
#include <QDialog>
#include <memory>

#include "platform/report/prepared_report.h"
#include "platform/report/report_painter.h"

namespace Ui {
class TPreviewForm;
}

class TPreviewForm : public QDialog {
  Q_OBJECT
public:
  TPreviewForm(const TPreparedReport& report, const TReportPaintOptions& options, const QString& title,
               QWidget* parent = nullptr);
  ~TPreviewForm() override;

  int PageCount() const { return report_.PageCount(); }
  int CurrentPage() const { return page_; }  // from 0
  void ShowPage(int index);
  // A painting or printing error, kept to be said once the window closes.
  QString Failure() const { return failure_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Render();
  void Zoom(double factor);
  void FitWidth();
  void FitPage();
  void Print();

  std::unique_ptr<Ui::TPreviewForm> ui_;
  const TPreparedReport& report_;
  TReportPaintOptions options_;
  int page_ = 0;
  double scale_ = 1;     // screen pixels a millimetre of the sheet, relative to life size
  bool fitWidth_ = true; // follow the window's width until the user zooms
  QString failure_;
};
