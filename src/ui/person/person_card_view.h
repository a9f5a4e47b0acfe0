#pragma once
// TPersonCardView: the person card in the main window's tabs. It fills the
// tab pages with their Designer forms, finds each bound control by its
// name, shows the texts of the core card (Person::TPersonCard) and hands
// the user's typing and commands back to it. The rules live in the core
// card; this class only shows and forwards.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "person/person_card.h"

class TAddressEditor;
class TKladrReaders;
class TMainForm;
class QWidget;

class TPersonCardView : public QObject {
  Q_OBJECT
public:
  explicit TPersonCardView(TMainForm& form);
  ~TPersonCardView() override;

  Person::TPersonCard& Card() { return card_; }
  // The control of a name (case-insensitive), nullptr when none.
  QWidget* Control(const QString& name) const;

  // The commands of the card, as the menu items and buttons run them.
  void Insert();
  void Edit();
  bool Post();
  void Undo();
  void Delete();
  // Reloads the current person into the tabs.
  void Reload();
  // Leaving a modified record; false keeps it.
  bool ConfirmLeave();
  // The address classifier for the address blocks of the tabs (nullptr:
  // plain fields). The residence address of the questionnaire takes the
  // second reader, every other block the first.
  void SetKladr(TKladrReaders* readers);

  // The mass correction of individual data and the update from ADV-2/ADV-3,
  // each in its window.
  void MassCorrection();
  // A mass correction of periods or contributions, then the list and card again.
  void MassRun(bool (*run)(TMainForm&));
  void Actualization();

  // For a part's own commands (the work-period tab): puts the card into
  // editing before the part changes anything, so that the load that
  // editing begins with cannot undo the change; false when refused.
  bool BeginEdit();
  // A part changed its data: the record counts as modified.
  void PartChanged();

  // A further tab of the card (work periods, contributions …): its page
  // content goes into the main window's tab `tabName`, and the part is
  // loaded, validated and saved with the person.
  void AddPart(const QString& tabName, QWidget* content, Person::TCardPart* part);

signals:
  // The card's texts were shown afresh (a person loaded, added, saved or
  // undone): the parts show theirs.
  void Shown();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildPages();
  void BuildStagePages();
  void BuildAddressButtons();
  void BuildUnloadPage();
  void BuildLookups();
  void BuildAddressEditors();
  void TakeAddresses();
  void FillLookups();
  void ShowUnloadRows();
  // Runs a command of the card's texts (copy, clear) with the typed texts
  // taken first and shown afterwards.
  void ChangeTexts(const std::function<void()>& change);
  void ConnectControl(QWidget* w);
  void ShowValues();
  void TakeValues();
  void OnChanged();
  void Focus(const QString& control, const QString& tab);
  void ApplyFieldRules(QWidget* changed);

  TMainForm& form_;
  Person::TPersonCard card_;
  std::vector<std::unique_ptr<Person::TCardPart>> parts_;
  std::map<QString, QPointer<QWidget>> controls_;  // upper-case name -> control
  std::vector<std::pair<QString, TAddressEditor*>> addresses_;  // block ("1_F_") and its editor
  bool returning_ = false;  // the list is being put back on the card's person
  bool showing_ = false;  // the texts are being shown: changes are not the user's
};
