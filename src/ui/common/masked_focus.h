#pragma once
// A masked field that gets the focus from the program (a new record, an
// error message sending the user back, a dialog opening on it) takes
// typing from the first key: the cursor goes to the first blank of an
// empty mask, and a filled one is selected whole, as the Tab key does.
// Without it the cursor stays past the last blank and every key is lost
// until the user clicks or presses Home.
#include <QObject>

class TMaskedFocus : public QObject {
public:
  // Watches every masked line edit of the program while it lives.
  explicit TMaskedFocus(QObject* parent = nullptr);
  ~TMaskedFocus() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
