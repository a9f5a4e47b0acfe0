#pragma once
// TPacksOptForm ("Настройка дополнительных параметров формирования
// пачек"): every forming option with its settings key, on a copy of the
// settings record; only "ОК" (or Enter) gives Result() the edited values,
// Escape cancels.
#include <QDialog>
#include <memory>

#include "storage/cfg_rec.h"

class TUserIo;

namespace Ui {
class TPacksOptForm;
}

class TPacksOptForm : public QDialog {
  Q_OBJECT
public:
  TPacksOptForm(const TCfgRec& cfg, TUserIo& io, QWidget* parent = nullptr);
  ~TPacksOptForm() override;

  const TCfgRec& Result() const { return cfg_; }
  void accept() override;

private:
  void Load();
  void Take();

  std::unique_ptr<Ui::TPacksOptForm> ui_;
  TCfgRec cfg_;
  TUserIo& io_;
};
