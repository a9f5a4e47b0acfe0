/*
 * TCodeLookup is a child QObject of its edit. It attaches a completer over a two-column code and
 * name model, with a TLookupGrid as the popup. Typing filters on the code column without regard to
 * case. Open clears the prefix, shows the whole list and selects the current code; the trailing
 * arrow action, and F4 or Alt+Down caught by the event filter, all call Open. SetChoices replaces
 * the model's rows, and Of finds the look-up again among the edit's direct children.
 */
#include "ui/codes/code_lookup.h"

#include <QAction>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <QTreeView>

#include "ui/common/lookup_grid.h"

TCodeLookup::TCodeLookup(QLineEdit* edit)
    : QObject(edit), edit_(edit), model_(new QStandardItemModel(0, 2, this)), completer_(new QCompleter(this)),
      popup_(new TLookupGrid(QStringLiteral("PL_") + edit->objectName(), 12)) {
  setObjectName(QStringLiteral("CL_") + edit->objectName());
  model_->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Наименование")});
  completer_->setModel(model_);
  completer_->setPopup(popup_);  // the completer owns the view from here
  completer_->setCompletionColumn(0);
  completer_->setCaseSensitivity(Qt::CaseInsensitive);
  completer_->setCompletionMode(QCompleter::PopupCompletion);
  completer_->setMaxVisibleItems(12);
  edit_->setCompleter(completer_);
  // The activated text comes from the completion column, which is the code. It is written into the
  // edit before onChosen runs, so the callback already reads the new code.
  connect(completer_, qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& code) {
    edit_->setText(code);
    if (onChosen) onChosen();
  });
  QAction* drop = edit_->addAction(edit_->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
  drop->setObjectName(QStringLiteral("DA_") + edit->objectName());
  drop->setToolTip(QStringLiteral("Выбрать из справочника (F4)"));
  connect(drop, &QAction::triggered, this, &TCodeLookup::Open);
  edit_->installEventFilter(this);
}

TCodeLookup* TCodeLookup::Of(QLineEdit* edit) {
  return edit ? edit->findChild<TCodeLookup*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TCodeLookup::SetChoices(const std::vector<TCodeChoice>& choices) {
  model_->removeRows(0, model_->rowCount());
  for (const TCodeChoice& c : choices) {
    auto* code = new QStandardItem(c.code);
    auto* name = new QStandardItem(c.name);
    code->setToolTip(c.name);
    name->setToolTip(c.name);
    model_->appendRow({code, name});
  }
}

int TCodeLookup::Count() const { return model_->rowCount(); }

void TCodeLookup::Open() {
  if (!edit_->isEnabled() || model_->rowCount() == 0) return;
  completer_->setCompletionPrefix(QString());
  popup_->resizeColumnToContents(0);
  QRect r = edit_->rect();
  // The popup is at least 420 pixels wide, so the names fit even under a narrow edit.
  r.setWidth(std::max(r.width(), 420));
  completer_->complete(r);
  // The current code stays selected when it is in the list.
  const QModelIndexList hit = model_->match(model_->index(0, 0), Qt::DisplayRole, edit_->text().trimmed(), 1,
                                            Qt::MatchFixedString);
  // The match row comes from the source model. With an empty prefix the completion model lists
  // every row in the same order, so the same row number selects it there. For example, with codes
  // "01", "02", "03" and the edit showing "02", row 1 becomes current.
  if (!hit.isEmpty()) popup_->setCurrentIndex(completer_->completionModel()->index(hit.first().row(), 0));
}

bool TCodeLookup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier)) {
      Open();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
