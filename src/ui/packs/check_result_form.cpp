/*
 * Reads the checker report once, at construction, and lists its rows by name, insurance number and
 * document. Choosing a row fills the text pane with that row's lines, coloured line by line when
 * highlighting is on. The delete-report tick comes from the configuration and is saved back on
 * close. Marking passes the whole report to CheckMarks and then signals the main window.
 */
#include "ui/packs/check_result_form.h"

#include <QFile>
#include <QEvent>

#include "platform/user_io.h"
#include "storage/data_box.h"
#include "ui_check_result_form.h"

namespace {

QColor ColourOf(TCheckReport::TColour c, const QColor& normal) {
  switch (c) {
    case TCheckReport::TColour::Red: return Qt::red;
    case TCheckReport::TColour::Green: return QColor(0, 128, 0);
    case TCheckReport::TColour::Blue: return Qt::blue;
    // Normal lines, and any value not listed above, take the pane's own text colour, so the
    // default follows the palette.
    case TCheckReport::TColour::Normal: break;
  }
  return normal;
}

}  // namespace

TCheckResultForm::TCheckResultForm(TDataBox& box, const QString& reportPath, const QString& pfNum, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TCheckResultForm>()), box_(box), reportPath_(reportPath),
      report_(TCheckReport::Read(reportPath)) {
  ui_->setupUi(this);
  ui_->CB_DelReport->setChecked(box.Cfg().DelReportAfterShow);
  for (const TCheckReportRow& r : report_.Rows())
    ui_->LV_Persons->addTopLevelItem(new QTreeWidgetItem(QStringList{r.name, r.pfNum, r.docNum}));
  connect(ui_->LV_Persons, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item) ShowRow(ui_->LV_Persons->indexOfTopLevelItem(item));
  });
  ui_->LV_Persons->installEventFilter(this);
  connect(ui_->BB_MarkRecords, &QPushButton::clicked, this, &TCheckResultForm::MarkRecords);
  connect(ui_->BB_Close, &QPushButton::clicked, this, &QDialog::accept);
  // A blank insurance number starts on row 0; otherwise RowOfPfNum chooses the row.
  const int row = pfNum.trimmed().isEmpty() ? 0 : report_.RowOfPfNum(pfNum);
  // For a row outside the list, topLevelItem gives null, nothing is selected and ShowRow only
  // clears the pane.
  ui_->LV_Persons->setCurrentItem(ui_->LV_Persons->topLevelItem(row));
  ShowRow(row);
}

TCheckResultForm::~TCheckResultForm() = default;

void TCheckResultForm::ShowRow(int row) {
  ui_->RE_Report->clear();
  // The pane is cleared first, so an invalid row leaves it empty rather than showing the previous
  // row's lines.
  if (row < 0 || row >= report_.Rows().size()) return;
  const QStringList& lines = report_.Rows()[row].lines;
  if (!box_.Cfg().CheckHighlight) {
    ui_->RE_Report->setPlainText(lines.join('\n'));
    return;
  }
  const QColor normal = ui_->RE_Report->palette().color(QPalette::Text);
  // colours is indexed by line number, so it must hold at least as many entries as there are
  // lines.
  const std::vector<TCheckReport::TColour> colours = TCheckReport::Colours(lines);
  for (int i = 0; i < lines.size(); ++i) {
    // setTextColor applies to the text appended after it, so each line gets its own colour.
    ui_->RE_Report->setTextColor(ColourOf(colours[size_t(i)], normal));
    ui_->RE_Report->append(lines[i]);
  }
  // append leaves the cursor at the end; moving it back shows the report from its top.
  ui_->RE_Report->moveCursor(QTextCursor::Start);
}

void TCheckResultForm::MarkRecords() {
  // With one row or none there are no person rows beyond row 0, so there is nothing to mark.
  if (report_.Rows().size() <= 1) return;
  if (!box_.Io().Ask(QStringLiteral("Пометить записи по которым имеются ошибки и предупреждения ?"))) return;
  CheckMarks::Mark(box_, report_);
  emit MarksChanged();
}

void TCheckResultForm::done(int result) {
  const bool remove = ui_->CB_DelReport->isChecked();
  // done runs for both accept and reject, so the tick is saved whichever way the window closes.
  box_.Cfg().DelReportAfterShow = remove;
  // The report file is removed only when the tick is set, the path is known and the file still
  // exists.
  if (remove && !reportPath_.isEmpty() && QFile::exists(reportPath_)) QFile::remove(reportPath_);
  QDialog::done(result);
}

bool TCheckResultForm::eventFilter(QObject* watched, QEvent* event) {
  // The column widths follow each resize of the list. For example, a list 600 px wide gives
  // columns of 390, 90 and 90 px.
  if (watched == ui_->LV_Persons && event->type() == QEvent::Resize) FitColumns();
  return QDialog::eventFilter(watched, event);
}

void TCheckResultForm::FitColumns() {
  // Two thirds, one sixth, one sixth of the list, less 10 pixels each.
  const int w = ui_->LV_Persons->width();
  ui_->LV_Persons->setColumnWidth(0, w * 2 / 3 - 10);
  ui_->LV_Persons->setColumnWidth(1, w / 6 - 10);
  ui_->LV_Persons->setColumnWidth(2, w / 6 - 10);
}
