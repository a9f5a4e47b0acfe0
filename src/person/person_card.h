#pragma once
// TPersonCard: the person card without its widgets. It holds the texts of
// the current mode's controls, loads them from the current person, and
// adds, edits, saves, undoes and deletes. The main window's tabs and
// kvaris-cli are two faces of this one object: the same checks, the same
// messages (through TUserIo), the same completeness mark.
//
// A save validates every text before the first write. Should a write
// still fail (a lock, a full disk), the rows already written are put back
// as they were; where even that fails the user is told which rows stay.
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "person/card_values.h"
#include "person/person_bindings.h"
#include "person/table_writes.h"
#include "stage/stage_row.h"

class TDataBox;
class TDbTable;

namespace Person {

enum class TRecordState { View = 0, Edit = 1, Insert = 2 };

// What the last save, edit or delete came to, for the window (which tab
// and control to focus) and the command line (the exit code).
struct TCardOutcome {
  bool ok = false;
  QString message;       // the first refusal or failure shown, if any
  QString focusControl;  // the control concerned
  QString focusTab;      // its tab
};

class TPersonCard;

// A further part of the card with tables of its own (work periods,
// contributions grids …). It is loaded, validated and written with the
// person, inside the same save.
class TCardPart {
public:
  virtual ~TCardPart() = default;
  virtual bool ShownIn(int mode) const = 0;
  // After the person was loaded (the child tables are on the person and year).
  virtual void Load(TPersonCard&) {}
  // Insert: empty the part.
  virtual void Clear(TPersonCard&) {}
  // Save step "work periods": false stops the save; the part has shown
  // its message through the card's TUserIo and may set the outcome.
  virtual bool Validate(TPersonCard&, TCardOutcome&) { return true; }
  // The periods of the year as the part holds them, for the checks of
  // individual information; nullopt: as stored.
  virtual std::optional<std::vector<TStageRow>> Periods(TPersonCard&) { return std::nullopt; }
  // Changed since it was loaded (the card then counts as modified).
  virtual bool Modified() const { return false; }
  // Writes after the person's own rows, every write through `writes`, so
  // that a failure anywhere undoes them all.
  virtual void Write(TPersonCard&, TTableWrites& writes) { (void)writes; }
};

class TPersonCard {
public:
  explicit TPersonCard(TDataBox& box);

  TDataBox& Box() { return box_; }
  int Mode() const;
  TRecordState State() const { return state_; }
  // A changed text or a changed part.
  bool Modified() const;
  const QList<TPersonBinding>& Bindings() const;

  // Texts by control name (case-insensitive); an unknown control reads "".
  QString Value(const QString& control) const;
  // Sets a text; a change sets Modified. Unknown controls throw TKvError.
  void SetValue(const QString& control, const QString& text);
  // By field of the current mode ("FAM", "Dbf_PersDue.CATCODE").
  void SetField(const QString& field, const QString& text);
  const QMap<QString, QString>& Values() const { return values_; }

  // Loads the current person (empty texts when there is none); View.
  void Load();
  // Insert: clears the card with the mode's defaults; state Insert.
  void Insert();
  // Edit the current person; false when editing unloaded data is forbidden
  // (the message shown, the changes discarded). Already editing or adding,
  // nothing is reloaded: a part may call it before its first change.
  bool Edit();
  // Discards the changes and reloads; View.
  void Undo();
  // The save sequence; false when refused or failed (the card stays in its
  // editing state).
  bool Save();
  // Asks and deletes the current person with its rows.
  bool Delete();
  // Edit and Delete act only on the person the card was loaded from: with
  // the data module's cursor on anybody else they refuse with this text.
  static const QString kNotShownPerson;
  // The copy buttons of the address tabs: ">>" and "<<" put every address
  // field of one tab into the same field of the other (the residence
  // fields carry "F_"); "C" empties the address of a tab. Texts only: the
  // save writes them.
  void CopyAddress(const QString& fromTab, const QString& toTab);
  void ClearAddress(const QString& tab);
  // Leaving a modified record: "Сохранить изменения ?" Yes saves, No
  // discards. True when the record may be left.
  bool ConfirmLeave();

  const TCardOutcome& Outcome() const { return outcome_; }
  qint64 PersonKey() const { return personKey_; }

  void AddPart(TCardPart* part) { parts_.push_back(part); }
  // The card's part of a kind; nullptr when it has none.
  template <class T>
  T* FindPart() const {
    for (TCardPart* p : parts_)
      if (auto* t = dynamic_cast<T*>(p)) return t;
    return nullptr;
  }
  // A part's rows changed (the contribution register): saving is due.
  void MarkModified() { modified_ = true; }
  // The date the fill-in dates take; today unless a test sets it.
  std::function<QDate()> today;
  // For tests: called before each table write of a save.
  std::function<void(const QString&)> beforeWrite;

private:
  struct TPlan;
  bool Refuse(const QString& text, const QString& control, bool beep);
  // The cursor stands on the person the card was loaded from (or the card
  // was never loaded); otherwise says so.
  bool OnShownPerson();
  bool Validate();
  bool ValidateBirthDates();
  bool ValidateIndividual();
  // The category must be a code of its classifier in force in the year.
  bool ValidateCategory();
  bool ValidateDeclaration();
  bool IsDuplicate();
  TPlan Plan();
  void Write(const TPlan& plan, TTableWrites& writes);
  void UpdateMark();
  QString TabOf(const QString& control) const;
  QString ControlOf(const QString& table, const QString& field) const;
  QString FieldText(const QString& field, const QString& table = QString()) const;
  void Clear();

  TDataBox& box_;
  TRecordState state_ = TRecordState::View;
  bool modified_ = false;
  qint64 personKey_ = 0;
  bool loaded_ = false;  // Load ran: personKey_ is the person shown
  QMap<QString, QString> values_;  // upper-case control name -> text
  TCardOutcome outcome_;
  std::vector<TCardPart*> parts_;
};

}  // namespace Person
