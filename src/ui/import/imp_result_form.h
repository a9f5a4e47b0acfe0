#pragma once
// TFm_ImpResult: the report of an import (fields not written, the failure
// that stopped it), with a button that saves the text to a file.
#include <QDialog>
#include <memory>

class TUserIo;
namespace Ui {
class TFm_ImpResult;
}

class TFm_ImpResult : public QDialog {
  Q_OBJECT
public:
  TFm_ImpResult(const QStringList& lines, TUserIo& io, QWidget* parent = nullptr);
  ~TFm_ImpResult() override;
  // Writes the report; false ("Ошибка" shown) when the file cannot be written.
  bool SaveTo(const QString& path);

private:
  std::unique_ptr<Ui::TFm_ImpResult> ui_;
  TUserIo& io_;
};
