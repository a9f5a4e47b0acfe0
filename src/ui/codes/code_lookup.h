#pragma once
// TCodeLookup: turns a line edit into a look-up edit over a classifier. The
// drop-down is a grid of code and name; typing narrows it to the codes
// that begin with the text, the arrow button at the right end (or
// Alt+Down, F4) opens it whole. The edit keeps its name and its text is
// the code, so bindings and tests read it as before.
#include <QObject>
#include <functional>
#include <vector>

#include "dues/stage_lookups.h"

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QTreeView;

class TCodeLookup : public QObject {
  Q_OBJECT
public:
  explicit TCodeLookup(QLineEdit* edit);

  void SetChoices(const std::vector<TCodeChoice>& choices);
  int Count() const;
  // Opens the whole list under the edit.
  void Open();
  QTreeView* Popup() const { return popup_; }
  // Called after the user picked an entry (the edit then shows its code).
  std::function<void()> onChosen;

  // The look-up of an edit, if it has one.
  static TCodeLookup* Of(QLineEdit* edit);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLineEdit* edit_;
  QStandardItemModel* model_;
  QCompleter* completer_;
  QTreeView* popup_;
};
