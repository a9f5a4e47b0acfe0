#pragma once
// TFormSetFltr ("Установка фильтра"): the person filter by conditions or
// by the rows selected in the list. The window holds the controls; the
// filter itself is Workspace::TPersonFilter. While a run is going on,
// "Отказаться" (or Escape) asks whether to stop it; otherwise it removes
// the filter and closes with Cancel.
#include <QDialog>
#include <QList>
#include <memory>

#include "workspace/filter_conditions.h"

class TDataBox;
class TUserIo;

namespace Ui {
class TFormSetFltr;
}

class TFormSetFltr : public QDialog {
  Q_OBJECT
public:
  // selected: the PersInf.dbf records of the rows selected in the list.
  TFormSetFltr(TDataBox& box, TUserIo& io, QList<quint32> selected, QWidget* parent = nullptr);
  ~TFormSetFltr() override;

  Workspace::TFilterConditions Conditions() const;
  void SetConditions(const Workspace::TFilterConditions& c);
  // 0 "Работа c выбранными записями", 1 "Работа с установленным фильтром".
  int FilterKind() const;
  void SetFilterKind(int kind);
  bool Running() const { return running_; }

  // "Установить".
  void Apply();
  // "Отказаться".
  void Refuse();

  void reject() override { Refuse(); }

private:
  class TRunIo;
  void FillLists();
  void EnableConditions();
  void StageBoxTicked(int box);

  std::unique_ptr<Ui::TFormSetFltr> ui_;
  TDataBox& box_;
  TUserIo& io_;
  QList<quint32> selected_;
  bool running_ = false;
  bool cancel_ = false;
};
