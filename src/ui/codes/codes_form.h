#pragma once
// TCodesForm ("Справочники"): the generic editor of one table of the data
// module. The grid on the left lists the rows; on the right one editor
// per offered field, generated from the field list (a look-up list, a
// date, a 100-pixel memo, or an upper-case line edit). The rules are
// Workspace::TClassifierEditor's; organisations and payment orders are
// added and edited through their own dialog.
#include <QDialog>
#include <QMap>
#include <functional>
#include <memory>

#include "workspace/classifier_editor.h"

class TDataBox;
class TDbTable;
class TUserIo;
class TTableRowsModel;

namespace Ui {
class TCodesForm;
}

class TCodesForm : public QDialog {
  Q_OBJECT
public:
  // dialog: the table's own dialog (organisation card, payment order);
  // caption: the window's title.
  TCodesForm(TDataBox& box, const QString& objectName, const QString& caption,
             std::function<bool(TDbTable&)> dialog = {}, QWidget* parent = nullptr);
  ~TCodesForm() override;

  Workspace::TClassifierEditor& Editor() { return *editor_; }
  QWidget* FieldEditor(const QString& field) const { return editors_.value(field.toUpper()); }

  // The commands, as the buttons, menu items and keys run them.
  void Insert();
  void EditRow();
  void DeleteRow();
  void Post();
  void CancelChange();

  void reject() override;

private:
  void BuildEditors();
  void ShowRow();
  void WriteRow();
  void UpdateState();
  void SelectRecNo(quint32 recNo);
  void RowChosen();

  std::unique_ptr<Ui::TCodesForm> ui_;
  TDataBox& box_;
  std::unique_ptr<Workspace::TClassifierEditor> editor_;
  QList<Workspace::TClassifierField> fields_;
  TTableRowsModel* model_ = nullptr;
  QMap<QString, QWidget*> editors_;
};
