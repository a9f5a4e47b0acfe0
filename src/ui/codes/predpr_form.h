#pragma once
// TPredprForm ("Данные о предприятии"): the organisation card. It edits
// the Organiz.dbf row the table stands on (a new row while adding, the
// row in Edit while editing); its checks and what it writes are those of
// TOrgCard. OK means the row holds the card's values and the caller
// posts it; Cancel means the caller cancels the row.
#include <QDialog>
#include <memory>

#include "storage/org_card.h"

class TDataBox;
class TDbTable;

namespace Ui {
class TPredprForm;
}

class TPredprForm : public QDialog {
  Q_OBJECT
public:
  TPredprForm(TDataBox& box, TDbTable& organiz, QWidget* parent = nullptr);
  ~TPredprForm() override;

  // Shows the card modally; true when "Продолжить" passed the checks.
  static bool Execute(TDataBox& box, TDbTable& organiz, QWidget* parent = nullptr);

  // The values of the controls as they stand.
  TOrgData Data() const;
  // "Продолжить": the checks; on success the row is written and the card
  // closes with OK, otherwise the message is shown and the focus goes to
  // the control.
  void Continue();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Fill(const TOrgData& d);
  void ShowRegion();

  std::unique_ptr<Ui::TPredprForm> ui_;
  TDataBox& box_;
  TDbTable& organiz_;
};

// The first organisation of a new database, asked for through the card:
// the data module's hook for an empty Organiz.dbf.
bool AskFirstOrganisationCard(TDataBox& box, TDbTable& organiz, QWidget* parent = nullptr);
