/*
 * Shows work-period totals: the total length as years, months and days in three fields, plus one
 * grid each for territorial, special and length-of-service codes. Every Show rebuilds all three
 * grids from scratch through Fill.
 */
#include "ui/stage/stage_calc_panel.h"

#include <QHeaderView>
#include <QTableWidget>

#include "stage/stage_totals.h"
#include "ui_stage_calc_panel.h"

namespace {

// Row 0 of the grid is the bold header row, since the grid's own headers are hidden, and the codes
// follow from row 1. Three codes give four rows; an empty list leaves only the header.
void Fill(QTableWidget* grid, const std::vector<TStageCodeTotal>& codes) {
  const QStringList header = {QStringLiteral("Код"), QStringLiteral("Лет"), QStringLiteral("Месяцев"),
                              QStringLiteral("Дней")};
  // clear drops the previous items before the new row count is set.
  grid->clear();
  grid->setColumnCount(4);
  grid->setRowCount(int(codes.size()) + 1);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < 4; ++c) {
    auto* item = new QTableWidgetItem(header[c]);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
    grid->setItem(0, c, item);
  }
  for (int i = 0; i < int(codes.size()); ++i) {
    const TStageCodeTotal& t = codes[size_t(i)];
    const QStringList cells = {t.code, QString::number(StageCalc::Years(t.total)), QString::number(StageCalc::Months(t.total)),
                               QString::number(StageCalc::Days(t.total))};
    for (int c = 0; c < 4; ++c) grid->setItem(i + 1, c, new QTableWidgetItem(cells[c]));
  }
  grid->resizeColumnsToContents();
}

}  // namespace

TStageCalcPanel::TStageCalcPanel(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TStageCalcPanel>()) {
  ui_->setupUi(this);
  // Shows default totals so that the fields and header rows exist before any period is computed.
  Show(TStageTotals{});
}

TStageCalcPanel::~TStageCalcPanel() = default;

void TStageCalcPanel::Show(const TStageTotals& t) {
  ui_->IE8_TotalStageY->setText(QString::number(StageCalc::Years(t.total)));
  ui_->IE8_TotalStageM->setText(QString::number(StageCalc::Months(t.total)));
  ui_->IE8_TotalStageD->setText(QString::number(StageCalc::Days(t.total)));
  Fill(ui_->SG_StageTU, t.ter);
  Fill(ui_->SG_StageOU, t.spec);
  Fill(ui_->SG_StageVL, t.wrk);
}
