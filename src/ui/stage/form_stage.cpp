/*
 * Drives the entry window of one work period over the editor's pending row. Each edit of a field
 * (finishing a line edit, changing a combo's text, choosing a code in a look-up) calls AllControl.
 * AllControl reads the enabled controls into the pending row, refreshes the look-up lists, lets
 * the editor evaluate the rules, shows the row back, and applies the resulting enabling, captions
 * and error text. The showing_ flag stops the writes of ShowRow from running AllControl again. Run
 * opens the window modally; Save posts through the editor and keeps the window open when posting
 * fails, while reject cancels the entry.
 */
#include "ui/stage/form_stage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "dues/stage_editor.h"
#include "dues/stage_lookups.h"
#include "ui/codes/code_lookup.h"
#include "stage/stage_row_text.h"
#include "ui_form_stage.h"

namespace {

// A line edit whose text holds only dots and spaces counts as empty, so the mask "  .  .    "
// gives an empty string. Widgets other than line edits and combos also give an empty string.
QString TextOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QString t = e->text();
    // The date mask shows "  .  .    " for an empty date.
    if (QString(t).remove('.').trimmed().isEmpty()) return QString();
    return t.trimmed();
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().trimmed();
  return {};
}

// Writes only when the text differs, so an unchanged field emits no change signal.
void SetText(QWidget* w, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->text() != text) e->setText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->currentText() != text) c->setCurrentText(text);
  }
}

}  // namespace

TFormStage::TFormStage(TStageEditor& editor, QWidget* parent)
    : QDialog(parent), editor_(editor), ui_(std::make_unique<Ui::TFormStage>()) {
  ui_->setupUi(this);
  // Enter moves on in the fields; saving is an explicit click.
  ui_->BB_Save->setAutoDefault(false);
  ui_->BB_Save->setDefault(false);
  ui_->BB_Cancel->setAutoDefault(false);
  for (const QString& f : StageRowText::Fields()) {
    QWidget* w = Control(f);
    if (auto* e = qobject_cast<QLineEdit*>(w)) connect(e, &QLineEdit::editingFinished, this, &TFormStage::AllControl);
    if (auto* c = qobject_cast<QComboBox*>(w)) connect(c, &QComboBox::currentTextChanged, this, &TFormStage::AllControl);
  }
  for (const QString& f : StageLookups::Fields())
    if (auto* e = qobject_cast<QLineEdit*>(Control(f))) (new TCodeLookup(e))->onChosen = [this] { AllControl(); };
  connect(ui_->BB_Save, &QPushButton::clicked, this, &TFormStage::Save);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &TFormStage::reject);
}

TFormStage::~TFormStage() = default;

// Each control is named by a prefix plus the field, and the first match in the order DE_, LE_, ED_
// wins: PER_BEGIN finds DE_PER_BEGIN.
QWidget* TFormStage::Control(const QString& field) const {
  for (const char* prefix : {"DE_", "LE_", "ED_"})
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(prefix) + field)) return w;
  return nullptr;
}

void TFormStage::ReadControls() {
  // With no pending row there is nothing to read into.
  if (!editor_.Mem().Pending()) return;
  TStageRow& row = editor_.Mem().PendingRow();
  for (const QString& f : StageRowText::Fields()) {
    QWidget* w = Control(f);
    // A disabled field keeps the value the rules left in the row instead of the control's text.
    if (!w || !w->isEnabled()) continue;
    // A text that is no value of the field (a half-typed date) reads as empty.
    if (!StageRowText::Set(row, f, TextOf(w))) StageRowText::Set(row, f, QString());
  }
}

void TFormStage::ShowRow() {
  const TStageRow& row = editor_.Mem().PendingRow();
  // setCurrentText emits currentTextChanged, which is connected to AllControl; the flag makes
  // those calls return at once.
  showing_ = true;
  for (const QString& f : StageRowText::Fields())
    if (QWidget* w = Control(f)) SetText(w, StageRowText::Get(row, f));
  showing_ = false;
}

void TFormStage::FillLookups() {
  const TStageRow& row = editor_.Mem().PendingRow();
  for (const QString& f : StageLookups::Fields()) {
    QWidget* w = Control(f);
    const std::vector<TCodeChoice> choices = StageLookups::Choices(editor_.Box(), f, row);
    if (TCodeLookup* look = TCodeLookup::Of(qobject_cast<QLineEdit*>(w))) {
      look->SetChoices(choices);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // The fixed codes of the list stay; the classifier's join them.
      for (const TCodeChoice& ch : choices) {
        // A code already in the list is not added twice; the classifier's name becomes the item's
        // tooltip.
        if (c->findText(ch.code) >= 0) continue;
        c->addItem(ch.code);
        c->setItemData(c->count() - 1, ch.name, Qt::ToolTipRole);
      }
    }
  }
}

void TFormStage::AllControl() {
  // The order matters: the rules are evaluated on the typed values, and ShowRow then shows any
  // value the rules changed or cleared before the enabling is applied.
  if (showing_ || !editor_.Mem().Pending()) return;
  ReadControls();
  FillLookups();
  const TStageFormState st = editor_.Evaluate();
  ShowRow();
  for (const QString& f : StageRowText::Fields())
    if (QWidget* w = Control(f)) w->setEnabled(st.Enabled(f));
  ui_->L_StgInfo->setText(st.stgInfoCaption);
  ui_->L_WrkInfo->setText(st.wrkInfoCaption);
  // The allowed length of ED_STG_INFO1 follows the evaluated rules.
  ui_->ED_STG_INFO1->setMaxLength(st.stgInfo1Digits);
  ui_->RE_Error->setPlainText(st.Text());
}

bool TFormStage::Run(int* index) {
  // Reset so that a run ending without a save reports -1 through index.
  index_ = -1;
  showing_ = true;
  // Enabling every field first clears the previous run's disabled state, so the first AllControl
  // reads all fields before the rules close some again.
  for (const QString& f : StageRowText::Fields())
    if (QWidget* w = Control(f)) w->setEnabled(true);
  showing_ = false;
  ShowRow();
  AllControl();
  ui_->DE_PER_BEGIN->setFocus();
  const bool saved = exec() == QDialog::Accepted;
  if (index) *index = index_;
  return saved;
}

void TFormStage::Save() {
  // Takes the controls' current texts into the row before it is posted.
  AllControl();
  int at = -1;
  if (!editor_.PostEntry(&at)) return;  // the errors stay on show
  index_ = at;
  accept();
}

// Also reached by Escape and by closing the window, so the editor's entry is cancelled on every
// path out except a save.
void TFormStage::reject() {
  editor_.CancelEntry();
  QDialog::reject();
}
