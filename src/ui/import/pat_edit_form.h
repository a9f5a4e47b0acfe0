#pragma once
// TPatEditForm ("Редактор шаблона импорта/экспорта"): composes a template
// from the fields of PersInf.dbf, Stage.dbf and PersDue.dbf, saves and
// opens template files, and runs the text import (Load) or export
// (UnLoad) of the data file it was opened for. Its rules live in
// TTemplateEditor, the runs in TTextTransfer.
#include <QDialog>
#include <memory>

#include "import/template_editor.h"

class TDataBox;
class TTextTransfer;
namespace Ui {
class TPatEditForm;
}

class TPatEditForm : public QDialog {
  Q_OBJECT
public:
  // folder ends with its separator; templateName may be empty.
  TPatEditForm(TDataBox& box, const QString& folder, const QString& fileName, const QString& templateName,
               bool import, QWidget* parent = nullptr);
  ~TPatEditForm() override;

  void SetMode(bool delimited);
  bool Load(bool stages, bool dues);
  bool UnLoad();
  // The template used last (opened or saved).
  QString TemplateName() const { return templateName_; }
  bool OpenTemplate(const QString& path);
  bool SaveTemplate(const QString& path);
  void Run();
  TTemplateEditor& Editor() { return editor_; }

  void reject() override;

private:
  bool ConfirmUnsaved();
  void ShowRows(int select = -1);
  void ShowBoxes();
  void TakeBoxes();
  void ShowCaption();
  void OnSourceChosen();
  void OnRowChosen();

  std::unique_ptr<Ui::TPatEditForm> ui_;
  TDataBox& box_;
  TTemplateEditor editor_;
  std::unique_ptr<TTextTransfer> transfer_;
  QList<TTemplateSource> sources_;
  QString folder_, fileName_, templateName_;
  bool import_ = true;
  int type_ = 0;  // of the field being composed
  bool filling_ = false;
};
