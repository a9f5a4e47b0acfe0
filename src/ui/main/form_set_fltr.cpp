/*
 * The dialog fills its lists from the data box and the code tables, and restores the last
 * conditions from Filter.dat when that file reads. Apply runs TPersonFilter synchronously through
 * TRunIo. Its CancelRequested keeps the event loop turning, so "Отказаться" pressed during a run
 * only sets cancel_, which the run picks up at its next poll. The dialog accepts only after a run
 * that was neither cancelled nor empty. Refuse outside a run cancels the filter and closes.
 */
#include "ui/main/form_set_fltr.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include "codes/type_codes.h"
#include "platform/dbf/dbf_table.h"
#include "platform/error.h"
#include "platform/user_io.h"
#include "storage/data_box.h"
#include "ui/common/qt_user_io.h"
#include "ui_form_set_fltr.h"
#include "workspace/filter_dat.h"
#include "workspace/person_filter.h"
#include "workspace/person_search.h"

using namespace Workspace;

// The run's messages go where the program's go; stopping is asked for by
// this window's "Отказаться" or Escape, and the run asks the question.
class TFormSetFltr::TRunIo : public TUserIo {
public:
  // cancel_ refers to the form's own flag, so Refuse and this poll share one bool.
  TRunIo(TUserIo& io, bool& cancel) : io_(io), cancel_(cancel) {}
  void Error(const QString& t) override { io_.Error(t); }
  void Warning(const QString& t) override { io_.Warning(t); }
  void Info(const QString& t) override { io_.Info(t); }
  bool Ask(const QString& t, const QString& c) override { return io_.Ask(t, c); }
  void Progress(int p) override { io_.Progress(p); }
  void Status(const QString& t) override { io_.Status(t); }
  // processEvents lets clicks and Escape reach Refuse while the run holds the thread. The exchange
  // reads and clears the flag, so one press answers one poll. When stopping on a TQtUserIo,
  // StopQuestionNext is called on it before the run asks its question.
  bool CancelRequested() override {
    QCoreApplication::processEvents();
    const bool stop = std::exchange(cancel_, false);
    if (auto* qt = dynamic_cast<TQtUserIo*>(&io_); qt && stop) qt->StopQuestionNext();
    return stop;
  }
  void Beep() override { io_.Beep(); }
  QString ChooseOpenFile(const QString& a, const QString& b, const QString& c) override { return io_.ChooseOpenFile(a, b, c); }
  QString ChooseSaveFile(const QString& a, const QString& b, const QString& c) override { return io_.ChooseSaveFile(a, b, c); }
  QString ChooseFolder(const QString& a, const QString& b) override { return io_.ChooseFolder(a, b); }

private:
  TUserIo& io_;
  bool& cancel_;
};

TFormSetFltr::TFormSetFltr(TDataBox& box, TUserIo& io, QList<quint32> selected, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormSetFltr>()), box_(box), io_(io), selected_(std::move(selected)) {
  ui_->setupUi(this);
  FillLists();
  ui_->LE_OFFICE->lineEdit()->setMaxLength(40);
  // Departments are kept in upper case.
  connect(ui_->LE_OFFICE->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
    QLineEdit* e = ui_->LE_OFFICE->lineEdit();
    // Rewriting the text would put the cursor at the end; restoring the saved position lets typing
    // in the middle go on. setText does not emit textEdited, so this does not recurse.
    const int pos = e->cursorPosition();
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
  connect(ui_->BB_Ok, &QPushButton::clicked, this, &TFormSetFltr::Apply);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &TFormSetFltr::Refuse);
  connect(ui_->RB_Filter0, &QRadioButton::toggled, this, [this](bool on) {
    // Choosing the selected-rows kind with nothing selected beeps and falls back to kind 1.
    if (on && selected_.isEmpty()) {
      io_.Beep();
      SetFilterKind(1);
    }
    EnableConditions();
  });
  QCheckBox* boxes[] = {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4};
  for (int i = 0; i < 4; ++i)
    connect(boxes[i], &QCheckBox::toggled, this, [this, i](bool on) {
      // Only ticks act; an untick (including one made by StageBoxTicked) does nothing, so there is
      // no loop.
      if (on) StageBoxTicked(i);
    });
  // A damaged Filter.dat leaves the defaults.
  if (TFilterDat::Exists(box_.OrgFolder())) {
    // A read error is swallowed and the defaults stay.
    try {
      SetConditions(TFilterDat::Read(box_.OrgFolder()));
    } catch (const TKvError&) {
    }
  }
  SetFilterKind(selected_.isEmpty() ? 1 : 0);
  // Working with the selected rows is offered only when rows are selected.
  ui_->RB_Filter0->setEnabled(!selected_.isEmpty());
  EnableConditions();
}

TFormSetFltr::~TFormSetFltr() = default;

// Each list starts with an empty entry meaning no condition. Categories come in ST_Code tag order,
// each code once, shown as code, two spaces, then the name, with the code as item data. If the
// second view does not open, only the empty entry is there.
void TFormSetFltr::FillLists() {
  ui_->LE_OFFICE->addItem(QString());
  ui_->LE_OFFICE->addItems(PersonOffices(box_));
  ui_->LE_CatCode->addItem(QString(), QString());
  if (auto cat = box_.OpenSecondView(QStringLiteral("Dbf_CLCateg"))) {
    cat->SetTag(QStringLiteral("ST_Code"));
    for (cat->First(); !cat->Eof(); cat->Next()) {
      const QString code = cat->GetString(QStringLiteral("ST_CODE")).trimmed();
      if (!code.isEmpty() && ui_->LE_CatCode->findData(code) < 0)
        ui_->LE_CatCode->addItem(code + QStringLiteral("  ") + cat->GetString(QStringLiteral("NAME")).trimmed(), code);
    }
  }
  // Data -1 marks the empty entry; Conditions leaves infoType and corrType unset for it.
  ui_->LE_InfoType->addItem(QString(), -1);
  for (const Codes::TCodeItem& i : Codes::InfoTypeList()) ui_->LE_InfoType->addItem(i.name, i.code);
  ui_->LE_CORRTYPE->addItem(QString(), -1);
  for (const Codes::TCodeItem& i : Codes::CorrTypeList()) ui_->LE_CORRTYPE->addItem(i.name, i.code);
}

int TFormSetFltr::FilterKind() const { return ui_->RB_Filter0->isChecked() ? 0 : 1; }

void TFormSetFltr::SetFilterKind(int kind) {
  (kind == 0 ? ui_->RB_Filter0 : ui_->RB_Filter1)->setChecked(true);
}

void TFormSetFltr::EnableConditions() {
  // The conditions are locked during a run and apply only to kind 1.
  const bool on = FilterKind() == 1 && !running_;
  ui_->RG_Logic->setEnabled(on);
  ui_->GB_Conditions->setEnabled(on);
}

void TFormSetFltr::StageBoxTicked(int box) {
  QCheckBox* boxes[] = {ui_->CheckBox1, ui_->CheckBox2, ui_->CheckBox3, ui_->CheckBox4};
  // Box 3 (CheckBox4) excludes the other three: ticking CheckBox2 while CheckBox4 is ticked
  // unticks CheckBox4, and ticking CheckBox4 unticks CheckBox1 to CheckBox3.
  if (box == 3) {
    for (int i = 0; i < 3; ++i) boxes[i]->setChecked(false);
  } else {
    boxes[3]->setChecked(false);
  }
}

TFilterConditions TFormSetFltr::Conditions() const {
  TFilterConditions c;
  const QRadioButton* logic[] = {ui_->RB_Logic0, ui_->RB_Logic1, ui_->RB_Logic2, ui_->RB_Logic3};
  for (int i = 0; i < 4; ++i)
    if (logic[i]->isChecked()) c.logic = i;
  c.office = ui_->LE_OFFICE->currentText().trimmed().toUpper();
  // A combo with no current item (-1) is read as 0.
  c.unload = qMax(0, ui_->CB_UnLoad->currentIndex());
  c.packNumbers = ui_->ED_PackNum->text();
  c.fullData = qMax(0, ui_->CB_FullData->currentIndex());
  c.catCode = ui_->LE_CatCode->currentData().toString();
  c.dopCode = qMax(0, ui_->CB_DopCode->currentIndex());
  // The first, empty entry leaves infoType unset even if its data were not negative.
  if (const int info = ui_->LE_InfoType->currentData().toInt(); info >= 0 && ui_->LE_InfoType->currentIndex() > 0)
    c.infoType = info;
  if (const int corr = ui_->LE_CORRTYPE->currentData().toInt(); corr >= 0 && ui_->LE_CORRTYPE->currentIndex() > 0)
    c.corrType = corr;
  c.specCond = ui_->CheckBox1->isChecked();
  c.wrkRsn = ui_->CheckBox2->isChecked();
  c.terCond = ui_->CheckBox3->isChecked();
  c.allStages = ui_->CheckBox4->isChecked();
  return c;
}

void TFormSetFltr::SetConditions(const TFilterConditions& c) {
  QRadioButton* logic[] = {ui_->RB_Logic0, ui_->RB_Logic1, ui_->RB_Logic2, ui_->RB_Logic3};
  // The logic value is clamped so one read from the file still checks a button: 7 checks
  // RB_Logic3, -2 checks RB_Logic0.
  logic[qBound(0, c.logic, 3)]->setChecked(true);
  ui_->LE_OFFICE->setCurrentText(c.office);
  ui_->CB_UnLoad->setCurrentIndex(c.unload);
  ui_->ED_PackNum->setText(c.packNumbers);
  ui_->CB_FullData->setCurrentIndex(c.fullData);
  int cat = ui_->LE_CatCode->findData(c.catCode);
  // A category code that is not in the list is added as its own entry, so it survives the round
  // trip.
  if (cat < 0) {
    ui_->LE_CatCode->addItem(c.catCode, c.catCode);
    cat = ui_->LE_CatCode->count() - 1;
  }
  ui_->LE_CatCode->setCurrentIndex(cat);
  ui_->CB_DopCode->setCurrentIndex(c.dopCode);
  // A type that is not in the list falls back to the empty entry, because findData gives -1 and
  // qMax makes it 0.
  ui_->LE_InfoType->setCurrentIndex(c.infoType ? qMax(0, ui_->LE_InfoType->findData(*c.infoType)) : 0);
  ui_->LE_CORRTYPE->setCurrentIndex(c.corrType ? qMax(0, ui_->LE_CORRTYPE->findData(*c.corrType)) : 0);
  // Set one by one: ticking a box unticks the others as the user would see.
  ui_->CheckBox4->setChecked(c.allStages);
  ui_->CheckBox1->setChecked(c.specCond);
  ui_->CheckBox2->setChecked(c.wrkRsn);
  ui_->CheckBox3->setChecked(c.terCond);
  // When allStages comes with one of the other three, that tick unticks CheckBox4 and it stays
  // off. This line only re-ticks it when none of the three was set.
  if (c.allStages && !c.specCond && !c.wrkRsn && !c.terCond) ui_->CheckBox4->setChecked(true);
}

void TFormSetFltr::Apply() {
  // processEvents inside a run can deliver another click here.
  if (running_) return;
  TRunIo runIo(io_, cancel_);
  TPersonFilter filter(box_, &runIo);
  TFilterRun run;
  running_ = true;
  // Clearing the flag keeps an earlier press from stopping the new run.
  cancel_ = false;
  ui_->BB_Ok->setEnabled(false);
  ui_->RG_Filter->setEnabled(false);
  EnableConditions();
  try {
    // Kind 0 filters the selected records and kind 1 the whole table; both get the current
    // conditions.
    run = FilterKind() == 0 ? filter.ApplySelection(selected_, Conditions()) : filter.ApplyConditions(Conditions());
  } catch (const TKvError& e) {
    io_.Error(e.Text());
    // An error counts as cancelled, so the dialog stays open.
    run.cancelled = true;
  }
  // running_ and the controls are restored whether the run ended, was stopped or threw.
  running_ = false;
  if (auto* qt = dynamic_cast<TQtUserIo*>(&io_)) qt->ClearCancel();
  ui_->BB_Ok->setEnabled(true);
  ui_->RG_Filter->setEnabled(true);
  EnableConditions();
  // A run that accepted no record leaves the dialog open.
  if (!run.cancelled && run.accepted > 0) accept();
}

void TFormSetFltr::Refuse() {
  // During a run only the flag is set; the run asks whether to stop.
  if (running_) {
    cancel_ = true;
    return;
  }
  try {
    // An error is reported, but the dialog still closes.
    TPersonFilter(box_, &io_).Cancel();
  } catch (const TKvError& e) {
    io_.Error(e.Text());
  }
  // QDialog::reject is called directly because this class's reject calls Refuse.
  QDialog::reject();
}
