/*
 * Shows a tooltip-style window with the current person's names, insurance number and birth date
 * from the "Dbf_PersInfo" table. A 100 ms timer closes it once keysHeld reports Ctrl released, and
 * ShowFor keeps at most one open through a guarded pointer.
 */
#include "ui/person/pers_hint_form.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QTimer>

#include "person/card_values.h"
#include "storage/data_box.h"
#include "ui_pers_hint_form.h"

namespace {
// Turns null when the window is deleted, which WA_DeleteOnClose does on close, so a new window may
// then be shown.
QPointer<TPersHintForm> showing;
}

TPersHintForm::TPersHintForm(TDataBox& box, QWidget* parent)
    : QWidget(parent, Qt::ToolTip), ui_(std::make_unique<Ui::TPersHintForm>()) {
  ui_->setupUi(this);
  setAttribute(Qt::WA_DeleteOnClose);
  QPalette p = palette();
  p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
  p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
  setPalette(p);
  TDbTable* pers = box.Table(QStringLiteral("Dbf_PersInfo"));
  // With record number 0 the labels keep the form's texts.
  if (pers && pers->IsOpen() && pers->RecNo() != 0) {
    ui_->L_Fam->setText(pers->GetString("FAM").trimmed());
    ui_->L_Name1->setText(pers->GetString("NAME1").trimmed());
    ui_->L_Name2->setText(pers->GetString("NAME2").trimmed());
    const QString pf = pers->GetString("PFNUM").trimmed();
    // An 11-character number is grouped 3-3-3-2, e.g. "12345678901" shows as "123-456-789 01"; any
    // other length is shown as stored.
    ui_->L_PFNum->setText(pf.size() == 11 ? pf.left(3) + '-' + pf.mid(3, 3) + '-' + pf.mid(6, 3) + ' ' + pf.mid(9) : pf);
    // A birth date known only in part shows its parts.
    const bool special = pers->GetInt("TBIRTHDAY") == 2 && pers->IsEmpty("BIRTHDAY");
    ui_->L_BirthDay->setText(special ? QStringLiteral("%1.%2.%3")
                                           .arg(pers->GetInt("DAYBIRTH"), 2, 10, QChar('0'))
                                           .arg(pers->GetInt("MONBIRTH"), 2, 10, QChar('0'))
                                           .arg(pers->GetInt("YEARBIRTH"), 4, 10, QChar('0'))
                                     : Person::DateText(pers->GetDate("BIRTHDAY")));
  }
  keysHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &TPersHintForm::Tick);
  timer_->start();
}

TPersHintForm::~TPersHintForm() = default;

TPersHintForm* TPersHintForm::ShowFor(TDataBox& box, QWidget* parent) {
  if (showing) return nullptr;
  auto* f = new TPersHintForm(box, parent);
  showing = f;
  f->adjustSize();
  if (parent) f->move(parent->mapToGlobal(parent->rect().center()) - f->rect().center());
  f->show();
  return f;
}

QStringList TPersHintForm::Lines() const {
  return {ui_->L_Fam->text(), ui_->L_Name1->text(), ui_->L_Name2->text(), ui_->L_PFNum->text(),
          ui_->L_BirthDay->text()};
}

void TPersHintForm::Tick() {
  // A null keysHeld closes the window too.
  if (!keysHeld || !keysHeld()) close();
}
