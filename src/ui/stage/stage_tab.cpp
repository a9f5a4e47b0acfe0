/*
 * Hosts the work-period grid and its add, edit and delete commands over the data box's working
 * copy. Bind creates a new editor for a person, year and mode and drops the entry window, which
 * EntryWindow then creates on demand over the current editor. Each command asks MayChange first,
 * then starts the editor's action, runs the entry window and redraws the grid and totals. Changed
 * is emitted only when a row was saved or deleted.
 */
#include "ui/stage/stage_tab.h"

#include <QHeaderView>
#include <algorithm>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include "dues/stage_editor.h"
#include "dues/stage_store.h"
#include "stage/stage_totals.h"
#include "storage/data_box.h"
#include "ui/stage/form_stage.h"
#include "ui/stage/mem_stage_model.h"
#include "ui/stage/stage_calc_panel.h"
#include "ui_stage_tab.h"

TStageTab::TStageTab(TDataBox& box, QWidget* parent)
    : QWidget(parent), box_(box), ui_(std::make_unique<Ui::TStageTab>()) {
  ui_->setupUi(this);
  model_ = new TMemStageModel(box_.MemStage(), this);
  ui_->DBG_Stage->setModel(model_);
  ui_->DBG_Stage->verticalHeader()->hide();
  auto* menu = new QMenu(ui_->BB2_AddStage);
  menu->addAction(ui_->MI_InsStage);
  menu->addAction(ui_->MI_InsPrivStg);
  ui_->BB2_AddStage->setMenu(menu);
  // The grid's pop-up menu offers the same commands.
  ui_->DBG_Stage->setContextMenuPolicy(Qt::ActionsContextMenu);
  ui_->DBG_Stage->addAction(ui_->MI_InsStage);
  ui_->DBG_Stage->addAction(ui_->MI_InsPrivStg);
  connect(ui_->MI_InsStage, &QAction::triggered, this, &TStageTab::AddMain);
  connect(ui_->MI_InsPrivStg, &QAction::triggered, this, &TStageTab::AddAdditional);
  connect(ui_->BB2_EditStage, &QPushButton::clicked, this, &TStageTab::EditCurrent);
  connect(ui_->BB2_DelStage, &QPushButton::clicked, this, &TStageTab::DeleteCurrent);
  connect(ui_->DBG_Stage, &QTableView::doubleClicked, this, &TStageTab::EditCurrent);
  // Binding person 0 here makes editor_ exist before any command or Refresh, which both
  // dereference it.
  Bind(0, box_.ReportYear(), box_.WorkMode());
}

TStageTab::~TStageTab() = default;

void TStageTab::Bind(qint64 person, int year, int mode) {
  editor_ = std::make_unique<TStageEditor>(box_, box_.MemStage(), person, year, mode);
  // The entry window refers to the editor it was made with, so it is dropped and made again for
  // the new editor.
  form_.reset();
  Refresh();
}

TFormStage& TStageTab::EntryWindow() {
  if (!form_) form_ = std::make_unique<TFormStage>(*editor_, this);
  return *form_;
}

int TStageTab::CurrentRow() const {
  const QModelIndex i = ui_->DBG_Stage->currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TStageTab::SelectRow(int row) {
  if (row >= 0 && row < model_->rowCount()) ui_->DBG_Stage->selectRow(row);
}

void TStageTab::Refresh() {
  const int row = CurrentRow();
  model_->Refresh();
  ui_->DBG_Stage->resizeColumnsToContents();
  // Keeps the same row index, limited to the last row: row 5 in a copy now holding 4 rows selects
  // row 3, and with no current row row 0 is selected. In an empty grid the index becomes -1, which
  // SelectRow ignores.
  SelectRow(row >= 0 ? std::min(row, model_->rowCount() - 1) : 0);
  // The totals are computed only when a panel is set.
  if (calc_) calc_->Show(StageCalc::Compute(box_.MemStage().Rows(), StageStore::CalcOptions(box_, editor_->Mode())));
}

void TStageTab::RunEntry() {
  int at = -1;
  // The grid is redrawn whether or not the entry was saved; only a saved row is selected and
  // reported.
  if (EntryWindow().Run(&at)) {
    Refresh();
    SelectRow(at);
    emit Changed();
  } else {
    Refresh();
  }
}

// Without a hook every command may proceed.
bool TStageTab::MayChange() { return !beforeChange || beforeChange(); }

void TStageTab::AddMain() {
  if (MayChange() && editor_->BeginAddMain()) RunEntry();
}

void TStageTab::AddAdditional() {
  // The additional period is based on the current row, which is -1 when none is current; the
  // editor decides whether to start.
  const int row = CurrentRow();
  if (MayChange() && editor_->BeginAddAdditional(row)) RunEntry();
}

void TStageTab::EditCurrent() {
  const int row = CurrentRow();
  // A removed row cannot be edited, and these checks run before MayChange so the card is not put
  // into editing for nothing.
  if (row < 0 || box_.MemStage().Row(row).deleted || !MayChange()) return;
  editor_->BeginEdit(row);
  RunEntry();
}

void TStageTab::DeleteCurrent() {
  const int row = CurrentRow();
  if (row < 0 || row >= box_.MemStage().Count() || box_.MemStage().Row(row).deleted || !MayChange()) return;
  // The grid is redrawn and Changed emitted only when the editor reports the deletion.
  if (editor_->Delete(row)) {
    Refresh();
    emit Changed();
  }
}
