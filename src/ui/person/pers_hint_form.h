#pragma once
// TPersHintForm: the small window Ctrl+Space shows over the person list:
// surname, first name, patronymic, insurance number and birth date of the
// current person. It stays while Ctrl is held and closes at the first
// tick after it is let go.
#include <QWidget>
#include <functional>
#include <memory>

class TDataBox;
class QTimer;

namespace Ui {
class TPersHintForm;
}

class TPersHintForm : public QWidget {
  Q_OBJECT
public:
  TPersHintForm(TDataBox& box, QWidget* parent = nullptr);
  ~TPersHintForm() override;

  // Shows the window for the current person unless one is showing already.
  static TPersHintForm* ShowFor(TDataBox& box, QWidget* parent);
  // The texts shown, one per line.
  QStringList Lines() const;
  // Whether the keys that keep the window open are held; tests replace it.
  std::function<bool()> keysHeld;

private:
  void Tick();
  std::unique_ptr<Ui::TPersHintForm> ui_;
  QTimer* timer_ = nullptr;
};
