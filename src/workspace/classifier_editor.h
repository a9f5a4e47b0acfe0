#pragma once
// TClassifierEditor: the rules of the generic editor of one table of the
// data module (the classifiers, the organisations, the payment orders):
// which fields it offers and how, the editing state, and what adding,
// saving and deleting do, with the questions asked before a row goes.
// The window "Справочники" draws its layout from ClassifierFields and
// forwards the user's commands here.
#include <QList>
#include <QString>
#include <functional>

class TDataBox;
class TDbTable;

namespace Workspace {

struct TClassifierField {
  enum TKind { kEdit, kDate, kMemo, kLookup };
  QString name;
  QString label;
  TKind kind = kEdit;
  int width = 0;          // maximum length of a one-line edit
  bool editable = true;   // memo descriptions are shown, not edited
  // A look-up field: its list from this table, key and shown field.
  QString lookupTable, lookupKey, lookupResult;
};

struct TClassifierTable {
  QString objectName;
  QString caption;
  int group = 0;  // the menu separates groups
};

// The classifier tables the menu "Справочники" lists, in menu order.
const QList<TClassifierTable>& ClassifierTables();
// The caption of a table for the window ("Предприятия" for Organiz.dbf).
QString ClassifierCaption(const QString& objectName);
// The fields the editor shows, in field order.
QList<TClassifierField> ClassifierFields(const QString& objectName);

class TClassifierEditor {
public:
  enum TState { kViewing = 0, kEditing = 1, kAdding = 2 };

  // Switches the table's row filter off while the editor is open.
  TClassifierEditor(TDataBox& box, const QString& objectName);
  // Puts the filter switch back; a row still being changed is cancelled.
  ~TClassifierEditor();
  TClassifierEditor(const TClassifierEditor&) = delete;
  TClassifierEditor& operator=(const TClassifierEditor&) = delete;

  TDbTable& Table() { return table_; }
  TState State() const { return state_; }
  // L_Mode: "Редактирование", "Добавление записи" or empty.
  QString ModeText() const;
  // Organisations and payment orders are added and edited through their
  // own dialog: the generated editors stay disabled.
  bool ThroughDialog() const { return special_; }

  // The dialog of those tables, on the row being changed; true for OK.
  std::function<bool(TDbTable&)> dialog;
  // Where a database error while saving goes; shown when not set.
  std::function<void(const QString&)> errorHandler;

  // "Добавить": false when ignored (a row is being changed) or refused.
  bool Add();
  // "Редактировать".
  bool Edit();
  // "Сохранить": posts the row; false (and the row still changing) on error.
  bool Save();
  // "Отменить изменения".
  void CancelChange();
  // "Удалить", with the questions; true when the row went.
  bool Delete();
  // Closing the window while a row is being changed: beeps and asks
  // "Сохранить изменения ?"; ask returns kYes (save), kNo (drop the
  // change) or kCancel (keep the window). Without ask the question is a
  // Yes/No one of TUserIo. False keeps the window open.
  enum TAnswer { kYes, kNo, kCancel };
  bool Close(const std::function<TAnswer(const QString& question)>& ask = {});

  // Deleting the current organisation left no organisation: the data
  // module has been started again (and asked for a first one).
  bool Restarted() const { return restarted_; }

private:
  bool RunDialog();
  void DeletePaymentOrder();
  bool DeleteOrganisation();

  TDataBox& box_;
  TDbTable& table_;
  bool filtered_ = false;
  bool special_ = false;
  bool restarted_ = false;
  TState state_ = kViewing;
};

}  // namespace Workspace
