#pragma once
// TPacksForm ("Пачки"): forming new packs of a kind and year with the
// options of TPacksOptForm, the list of formed and loaded packs, and
// re-forming and disbanding the current one. The work is the forming
// engine's and the registry's; the window gathers the parameters, shows
// the printed forms, the protocol and the messages.
#include <QDate>
#include <QDialog>
#include <QStringList>
#include <memory>
#include <optional>

#include "packs/pack_registry.h"

class TDataBox;
class TUserIo;
class TMainForm;
class TPackListModel;
struct TFormedPack;
class TPreparedReport;

namespace Ui {
class TPacksForm;
}

class TPackCheckRunner;

class TPacksForm : public QDialog {
  Q_OBJECT
public:
  // main: the main window whose list is rebuilt after a change and whose
  // status bar shows the progress; may be null.
  TPacksForm(TDataBox& box, TUserIo& io, TMainForm* main = nullptr, QWidget* parent = nullptr);
  ~TPacksForm() override;

  // The handlers of the buttons, public for the tests.
  void MakePacks();      // SB_MakePackClick
  void ReformPack();     // SB_ReMakePackClick
  void DisbandPack();    // SB_DeletePackClick
  void EditOptions();    // SB_AddOptClick
  void SavePack();       // SB_PackSaveClick
  void LoadPack();       // SB_LoadPackClick
  void CheckPack();      // SB_CheckPSNClick

  int Mode() const;
  int Year() const;
  int Quarter() const;
  // The payment order chosen in LE_PayCharge (its UniqNum); 0 for none.
  qint64 PayOrder() const;
  // Something was formed, re-formed or disbanded since the window opened.
  bool Changed() const { return changed_; }
  // The protocol of the last run.
  const QStringList& LastProtocol() const { return protocol_; }

  void done(int result) override;
  // Escape during a run is the run's question, not the window's close.
  void reject() override;

private:
  // The statement of payments: the statement window, then its pack.
  void MakeStatementPack();
  void FillYears();
  void FillQuarters();
  // LE_PayCharge: every payment order; the last one when none is chosen.
  void FillPayOrders();
  void ProposeNumber();
  void ShowFormat();
  void RefreshList(qint64 keepRow = 0);
  qint64 CurrentRowKey() const;
  // The pack of the current row (a copy: the list is read again while it is
  // worked on); none, said to the user, when the list is empty.
  std::optional<TPackRow> ChosenPack();
  void ShowForms(const TPreparedReport& pages, const TFormedPack& pack);
  void ShowProtocol();
  template <typename F>
  void Guarded(F&& f);

  std::unique_ptr<Ui::TPacksForm> ui_;
  TDataBox& box_;
  TUserIo& io_;
  TMainForm* main_ = nullptr;
  TPackListModel* model_ = nullptr;
  bool running_ = false;
  bool changed_ = false;
  bool filling_ = false;
  QStringList protocol_;
  TPackCheckRunner* checker_ = nullptr;
};

// The main window's "Пачки" (MM_Packs, F9, the tool button): the packs
// window over the working mode and year.
void RegisterPackCommands(TMainForm& main, TDataBox& box);
