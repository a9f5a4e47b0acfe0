/*
 * Fills the surname box from the stored surnames with case-insensitive popup completion, and keeps
 * digits and Latin letters out of it both by a key filter and by a validator for pasted text.
 * Typing in any of the three fields clears the other two, so a request normally carries a single
 * criterion. Request trims the texts, and from the insurance number it keeps only the digits.
 */
#include "ui/main/form_find.h"

#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "platform/user_io.h"
#include "ui_form_find.h"

TFormFind::TFormFind(TDataBox& box, TUserIo& io, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormFind>()), io_(io) {
  ui_->setupUi(this);
  QComboBox* fam = ui_->LE1_Fam;
  fam->setInsertPolicy(QComboBox::NoInsert);
  fam->addItems(Workspace::PersonSurnames(box));
  // With no current index and empty edit text, the box opens blank instead of showing the first
  // surname.
  fam->setCurrentIndex(-1);
  fam->setEditText(QString());
  fam->completer()->setCompletionMode(QCompleter::PopupCompletion);
  fam->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  fam->lineEdit()->installEventFilter(this);
  // While the completer's list is shown it takes the keys and hands them
  // to the field past the field's filters: it is watched too.
  fam->completer()->popup()->installEventFilter(this);
  // Pasted text is refused the same way (without the beep).
  fam->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^0-9A-Za-z]*")), fam));
  ui_->ME1_ClockNum->setText(QString());
  ui_->ME2_PFNum->setText(QString());
  connect(fam, &QComboBox::editTextChanged, this, [this](const QString& t) {
    // The other two fields clear the surname, and that clearing arrives here as empty text;
    // returning keeps it from wiping the field just typed in.
    if (t.isEmpty()) return;
    ui_->ME1_ClockNum->setText(QString());
    ui_->ME2_PFNum->setText(QString());
  });
  // textEdited fires only on the user's edits, so the setText clears made by the other handlers
  // never set off a chain of clears.
  connect(ui_->ME1_ClockNum, &QLineEdit::textEdited, this, [this] {
    ui_->LE1_Fam->setEditText(QString());
    ui_->ME2_PFNum->setText(QString());
  });
  connect(ui_->ME2_PFNum, &QLineEdit::textEdited, this, [this] {
    ui_->LE1_Fam->setEditText(QString());
    ui_->ME1_ClockNum->setText(QString());
  });
  connect(ui_->BB_Ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->BB_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  fam->setFocus();
}

TFormFind::~TFormFind() = default;

Workspace::TFindRequest TFormFind::Request() const {
  Workspace::TFindRequest r;
  r.surname = ui_->LE1_Fam->currentText().trimmed();
  r.clockNum = ui_->ME1_ClockNum->text().trimmed();
  // Any separator is dropped: "123-456 7" gives "1234567".
  for (QChar c : ui_->ME2_PFNum->text())
    if (c.isDigit()) r.pfNum += c;
  return r;
}

bool TFormFind::eventFilter(QObject* watched, QEvent* event) {
  // Surnames are Cyrillic: a digit or a Latin letter is refused.
  const bool surname = watched == ui_->LE1_Fam->lineEdit() || watched == ui_->LE1_Fam->completer()->popup();
  if (surname && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Only one-character key texts are judged, so navigation and editing keys (empty text) pass;
    // "5" or "q" beeps and is swallowed by returning true, "ж" goes through.
    if (text.size() == 1 && (text[0].isDigit() || (text[0].unicode() < 128 && text[0].isLetter()))) {
      io_.Beep();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}
