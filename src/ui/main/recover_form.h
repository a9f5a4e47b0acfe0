#pragma once
// TRecoverForm: "Параметры автокорректировки БД", the options of the
// auto-correction. Pointing at an option or moving onto it shows its
// description in ME_Diz; "Выполнить" accepts, "Отменить" rejects.
#include <QDialog>
#include <memory>

#include "storage/auto_correct.h"

namespace Ui {
class TRecoverForm;
}

class TRecoverForm : public QDialog {
  Q_OBJECT
public:
  explicit TRecoverForm(QWidget* parent = nullptr);
  ~TRecoverForm() override;

  void SetOptions(const TRecoverOptions& options);
  TRecoverOptions Options() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<Ui::TRecoverForm> ui_;
};
