#pragma once
// TFmSplash: the window shown while the program starts, with its version
// and the start-up progress. It stays at least two seconds, so that it can
// be read even when the start is quick.
#include <QElapsedTimer>
#include <QWidget>
#include <memory>

#include "ui/common/qt_user_io.h"

namespace Ui {
class TFmSplash;
}

class TFmSplash : public QWidget, public TProgressView {
  Q_OBJECT
public:
  explicit TFmSplash(const QString& version, QWidget* parent = nullptr);
  ~TFmSplash() override;

  void ShowProgress(int percent) override;
  void ShowStatus(const QString&) override {}
  int Progress() const;
  // Hides the window once it has been shown minMs milliseconds.
  void Finish(int minMs = 2000);

private:
  std::unique_ptr<Ui::TFmSplash> ui_;
  QElapsedTimer shown_;
};
