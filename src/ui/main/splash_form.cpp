/*
 * Builds the start-up splash window, showing the version and the program file's modification date,
 * and starts a timer so that Finish can keep the window up for a minimum time. ShowProgress
 * processes pending events so the bar repaints during blocking start-up work.
 */
#include "ui/main/splash_form.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QScreen>
#include <QThread>

#include "ui_splash_form.h"

TFmSplash::TFmSplash(const QString& version, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::TFmSplash>()) {
  ui_->setupUi(this);
  const QFileInfo program(QCoreApplication::applicationFilePath());
  ui_->L_Version->setText(QStringLiteral("(версия ") + version + QStringLiteral(" от ") +
                          program.lastModified().date().toString(QStringLiteral("dd.MM.yyyy")) + ')');
  shown_.start();
}

TFmSplash::~TFmSplash() = default;

void TFmSplash::ShowProgress(int percent) {
  // Out-of-range values are pinned to the bar's range, e.g. 130 shows as 100 and -5 as 0.
  ui_->PB_Progress->setValue(std::clamp(percent, 0, 100));
  QCoreApplication::processEvents();
}

int TFmSplash::Progress() const { return ui_->PB_Progress->value(); }

void TFmSplash::Finish(int minMs) {
  while (isVisible() && shown_.elapsed() < minMs) {
    // The wait ends early if something else hides the window. Each pass handles events for up to
    // 50 ms and then sleeps 20 ms, so the window stays responsive without spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(20);
  }
  hide();
}
