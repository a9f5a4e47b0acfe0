/*
 * Builds the organisation card from TOrgCard's field table, where each entry names a control, a
 * field and a width. The constructor, Fill and Data all walk that table: the constructor sets
 * limits and filters, Fill puts the row's values into the controls, and Data reads them back. The
 * legal-form combo is filled from Dbf_CLOrgForm before Fill runs, so that saved forms can be found
 * in it. Key presses in the line edits go through eventFilter, where TOrgCard may refuse a
 * character. Continue hands Data to TOrgCard::Accept and closes with OK only when no problem comes
 * back.
 */
#include "ui/codes/predpr_form.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/user_io.h"
#include "storage/data_box.h"
#include "storage/db_table.h"
#include "ui/common/whole_text_tip.h"
#include "ui_predpr_form.h"

namespace {

// A line edit gives its text and a combo box its current text; any other widget, or a null one,
// gives an empty string.
QString ControlText(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  return QString();
}

// The mask shows blanks and dashes even when nothing is typed.
QString RegNumText(const QLineEdit* e) {
  // The blanks, dashes and mask underscores are stripped only to see whether anything was typed.
  // If nothing was, the result is empty. Otherwise the dashes are kept and only blanks and
  // underscores go: "12-3_" gives "12-3", and "___-___" gives "".
  QString digits = e->text();
  digits.remove('-').remove(' ').remove('_');
  return digits.isEmpty() ? QString() : e->text().remove(' ').remove('_');
}

}  // namespace

TPredprForm::TPredprForm(TDataBox& box, TDbTable& organiz, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPredprForm>()), box_(box), organiz_(organiz) {
  ui_->setupUi(this);
  for (QLineEdit* edit : findChildren<QLineEdit*>()) ShowWholeTextAsTip(edit);
  for (const auto& info : TOrgCard::Fields()) {
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(info.control));
    if (!w) continue;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // The registration number's edit holds the masked form that RegNumMasked makes, with its
      // separators, so the field's width is not used as its length limit.
      if (info.field != TOrgField::RegNum) e->setMaxLength(info.width);
      // Without the filter, eventFilter never sees this edit's keys and no character is refused.
      e->installEventFilter(this);
    }
  }
  // The legal forms that can be chosen, with an empty choice first.
  ui_->LE_OrgForm->addItem(QString());
  if (TDbTable* forms = box_.Table(QStringLiteral("Dbf_CLOrgForm"))) {
    // The position and index tag are saved and restored around the walk in NameS order, so whoever
    // uses Dbf_CLOrgForm afterwards finds it as it was.
    const Dbf::TPosition pos = forms->SavePosition();
    const QString tag = forms->Tag();
    forms->SetTag(QStringLiteral("NameS"));
    for (forms->First(); !forms->Eof(); forms->Next()) ui_->LE_OrgForm->addItem(forms->GetString("NAMES").trimmed());
    forms->SetTag(tag);
    forms->RestorePosition(pos);
  }
  // This must come after the combo is filled, or findText in Fill would miss every saved form.
  Fill(TOrgCard::Read(organiz_));
  connect(ui_->ED_RegNum, &QLineEdit::editingFinished, this, &TPredprForm::ShowRegion);
  connect(ui_->BB_Continue, &QPushButton::clicked, this, &TPredprForm::Continue);
  connect(ui_->BB_Exit, &QPushButton::clicked, this, &QDialog::reject);
}

TPredprForm::~TPredprForm() = default;

bool TPredprForm::Execute(TDataBox& box, TDbTable& organiz, QWidget* parent) {
  TPredprForm form(box, organiz, parent);
  return form.exec() == QDialog::Accepted;
}

void TPredprForm::Fill(const TOrgData& d) {
  for (const auto& info : TOrgCard::Fields()) {
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(info.control));
    const QString value = d[info.field].trimmed();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->setText(info.field == TOrgField::RegNum ? TOrgCard::RegNumMasked(value) : value);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      int at = c->findText(value);
      // An empty value, or one that is not found, selects the blank first item. A non-empty value
      // that is not found is added at the end and selected.
      if (at < 0 && !value.isEmpty()) {
        c->addItem(value);  // a form no longer in the classifier stays as it was
        at = c->count() - 1;
      }
      c->setCurrentIndex(at < 0 ? 0 : at);
    }
  }
  ShowRegion();
}

TOrgData TPredprForm::Data() const {
  TOrgData d;
  for (const auto& info : TOrgCard::Fields()) {
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(info.control));
    // The registration number is read through RegNumText, so an untouched mask comes back empty
    // rather than as blanks and dashes.
    d[info.field] = info.field == TOrgField::RegNum ? RegNumText(ui_->ED_RegNum) : ControlText(w);
  }
  // wdir has no control on the card; it is taken from the table's current row so that Data returns
  // it unchanged.
  const TOrgData row = TOrgCard::Read(organiz_);
  d.wdir = row.wdir;
  return d;
}

void TPredprForm::ShowRegion() {
  const auto digits = TOrgCard::RegNumDigits(RegNumText(ui_->ED_RegNum));
  bool found = false;
  // RegNumDigits may give no value, and then an empty string is looked up. found decides the
  // colour: blue for a known region, red otherwise.
  const QString text = TOrgCard::RegionText(box_, digits.value_or(QString()), &found);
  ui_->L_Region->setText(text);
  ui_->L_Region->setStyleSheet(found ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
}

void TPredprForm::Continue() {
  TOrgData d = Data();
  if (const auto problem = TOrgCard::Accept(d, box_, organiz_)) {
    // Accept has shown the message; the card stays open on the control.
    if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(TOrgCard::Info(problem->field).control))) w->setFocus();
    // Accept works on d, which is not const, and the edit is refilled from d.kpp after the check.
    if (problem->field == TOrgField::KPP) ui_->ED_KPP->setText(d.kpp);
    return;
  }
  accept();
}

bool TPredprForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* info = TOrgCard::InfoByControl(watched->objectName());
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Only a single printable character is checked; Backspace, arrows and other control keys
    // always reach the edit.
    if (info && text.size() == 1 && text[0].isPrint()) {
      bool beep = false;
      if (!TOrgCard::AcceptsChar(info->field, text[0], &beep)) {
        // The keyboard layout cannot be switched from here on every
        // system; the beep tells the user the letter was refused.
        if (beep) box_.Io().Beep();
        // Returning true swallows the key, so the refused character never reaches the edit.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool AskFirstOrganisationCard(TDataBox& box, TDbTable& organiz, QWidget* parent) {
  return TPredprForm::Execute(box, organiz, parent);
}
