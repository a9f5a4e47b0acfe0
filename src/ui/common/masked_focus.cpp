#include "ui/common/masked_focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>

TMaskedFocus::TMaskedFocus(QObject* parent) : QObject(parent) {
  if (qApp) qApp->installEventFilter(this);
}

TMaskedFocus::~TMaskedFocus() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TMaskedFocus::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::FocusIn) return QObject::eventFilter(watched, event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (!edit || edit->inputMask().isEmpty() || edit->isReadOnly()) return QObject::eventFilter(watched, event);
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  // A click puts the cursor where the user clicked; Tab is handled by the
  // edit itself.
  if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
    return QObject::eventFilter(watched, event);
  // The text without the mask's blanks and separators.
  QString typed;
  for (const QChar c : edit->text())
    if (c.isLetterOrNumber()) typed += c;
  if (typed.isEmpty()) edit->setCursorPosition(0);
  else if (edit->cursorPosition() >= edit->displayText().size()) edit->selectAll();
  return QObject::eventFilter(watched, event);
}
