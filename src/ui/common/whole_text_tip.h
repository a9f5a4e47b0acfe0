#pragma once
// A line too narrow for its text (a long organisation name) shows the
// whole text as its tooltip.
#include <QLineEdit>

inline void ShowWholeTextAsTip(QLineEdit* edit) {
  const auto follow = [edit](const QString& text) { edit->setToolTip(text.trimmed()); };
  QObject::connect(edit, &QLineEdit::textChanged, edit, follow);
  follow(edit->text());
}
