#pragma once
// TSettingsForm ("Настройки"): every user setting of KVARIS.INI that a
// window edits, on four pages chosen by four large buttons. It works on a
// copy of the settings record; on "ОК" the copy is checked (address
// classifier files, fonts) and Result() holds it.
#include <QDialog>
#include <memory>

#include "storage/cfg_rec.h"

class TUserIo;

namespace Ui {
class TSettingsForm;
}

class TSettingsForm : public QDialog {
  Q_OBJECT
public:
  enum TPage { kGeneral = 0, kFolders, kCheckers, kKladr };

  TSettingsForm(const TCfgRec& cfg, TUserIo& io, QWidget* parent = nullptr);
  ~TSettingsForm() override;

  void ShowPage(int page);
  int Page() const;
  const TCfgRec& Result() const { return cfg_; }

  void accept() override;

private:
  void Load();
  void Take();
  void Browse(const QString& edit, bool program);
  void TestFont(const QString& key);

  std::unique_ptr<Ui::TSettingsForm> ui_;
  TCfgRec before_;
  TCfgRec cfg_;
  TUserIo& io_;
};

// Runs the settings window over the data module's settings and applies
// the result: reopens the database when a folder or the address classifier
// changed. True when the user pressed "ОК".
class TDataBox;
bool EditSettings(TDataBox& box, TUserIo& io, QWidget* parent);
