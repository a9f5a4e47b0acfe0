/*
 * Fills the auto-correction dialog from RecoverOptionList. Each entry names a check box, its
 * caption, its description and a member pointer to its flag in TRecoverOptions. SetOptions and
 * Options copy flags to and from the boxes through those pointers, and an event filter on each box
 * shows that box's description in ME_Diz.
 */
#include "ui/main/recover_form.h"

#include <QCheckBox>
#include <QEvent>

#include "ui_recover_form.h"

TRecoverForm::TRecoverForm(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TRecoverForm>()) {
  ui_->setupUi(this);
  // The captions and descriptions come from the one list the command line
  // shares, so that both speak of the same options.
  for (const TRecoverOption& o : RecoverOptionList()) {
    auto* box = findChild<QCheckBox*>(QString::fromLatin1(o.control));
    // An entry with no matching box is skipped here and in SetOptions and Options, so in Options()
    // its flag keeps the value a default TRecoverOptions has.
    if (!box) continue;
    box->setText(QString::fromUtf8(o.caption));
    box->installEventFilter(this);
  }
  connect(ui_->BB_Run, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  ui_->CB_HighLightChanged->setFocus();
}

TRecoverForm::~TRecoverForm() = default;

void TRecoverForm::SetOptions(const TRecoverOptions& options) {
  for (const TRecoverOption& o : RecoverOptionList())
    if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(o.control))) box->setChecked(options.*(o.flag));
}

TRecoverOptions TRecoverForm::Options() const {
  TRecoverOptions options;
  for (const TRecoverOption& o : RecoverOptionList())
    if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(o.control))) options.*(o.flag) = box->isChecked();
  return options;
}

bool TRecoverForm::eventFilter(QObject* watched, QEvent* event) {
  // Enter covers pointing with the mouse and FocusIn covers moving there by keyboard. The event is
  // always passed on to QDialog.
  if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn)
    for (const TRecoverOption& o : RecoverOptionList())
      if (watched->objectName() == QLatin1String(o.control)) ui_->ME_Diz->setPlainText(QString::fromUtf8(o.description));
  return QDialog::eventFilter(watched, event);
}
