#pragma once
// The window "Протокол выгрузки": the lines a forming run wrote about its
// packs, to read and close.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TProtocolForm;
}

class TProtocolForm : public QDialog {
  Q_OBJECT
public:
  explicit TProtocolForm(const QStringList& lines, QWidget* parent = nullptr);
  ~TProtocolForm() override;

private:
  std::unique_ptr<Ui::TProtocolForm> ui_;
};
