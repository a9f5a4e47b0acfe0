#pragma once
// How a text is set in its box: at the item's size on one line when it
// fits; else smaller, down to a readable least size; else wrapped within
// the box, again down to that size (inside a word when a word alone is
// wider than the box). A value that still does not fit is
// printed whole past its box and named by Overflows, so that a form is
// never cut silently. Measured on a fixed 600 dpi reference, the same for
// the painter and for the check, whatever device prints.
#include <QFont>
#include <QHash>
#include <QStringList>
#include <memory>

#include "platform/report/prepared_report.h"

class QFontMetricsF;

// The print font of the settings: a family that replaces the templates'
// font when it is installed (a missing one keeps the templates' DejaVu,
// which holds every Cyrillic letter), and a change of every text's size.
struct TReportPaintOptions {
  QString fontFamily;
  int sizeDelta = 0;
};

class TReportFitter {
public:
  // Never below this size a value shrinks to (points); an item whose own
  // size is smaller keeps its own.
  static constexpr double kLeastSize = 6.0;

  explicit TReportFitter(const TReportPaintOptions& options = {});
  ~TReportFitter();

  // The item's font at its own size (the settings' family and change applied).
  QFont BaseFont(const TReportTemplate& r, const TReportItem& item) const;
  TTextFit Fit(const TReportTemplate& r, const TReportItem& item, const QString& text);
  // The same for a prepared item, measured once for this print font and
  // kept in the item (a constant caption once per template item).
  const TTextFit& Fit(const TReportTemplate& r, const TPreparedItem& it);
  // Cells: the letters and digits that go into the boxes, and whether they
  // are more than the boxes.
  static QString CellChars(const TReportItem& item, const QString& text);
  static int CellCount(const TReportItem& item);

private:
  const QFontMetricsF& Metrics(const QFont& font);
  QString family_;
  int sizeDelta_ = 0;
  quint32 fontKey_ = 1;  // names the print font in the prepared items' fits
  QHash<QString, std::shared_ptr<QFontMetricsF>> metrics_;
  QHash<const TReportItem*, TTextFit> constantFits_;
};

namespace ReportFit {
// One line per value of the pages that does not fit its box even wrapped
// at the least size: "Лист 3: не помещается в поле формы: …". Empty when
// every value fits. Needs a QGuiApplication.
QStringList Overflows(const TPreparedReport& report, const TReportPaintOptions& options = {});
}  // namespace ReportFit
