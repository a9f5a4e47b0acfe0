#pragma once
// Helpers of the window tests: finding controls by name and answering the
// modal dialogs a step opens.
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs action on the next modal dialog that opens (polling until it does).
inline void OnNextModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(w);
    }
  });
  timer->start();
}

// Runs action once the modal dialog of that objectName is up (a dialog
// already open underneath does not count; one dialog may open another).
inline void OnNextDialogNamed(const char* name, std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  const QString wanted = QString::fromLatin1(name);
  QObject::connect(timer, &QTimer::timeout, [timer, action, wanted] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != wanted || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    action(w);
  });
  timer->start();
}

// While it lives, answers every message box that opens by pressing its
// default button, and keeps their texts.
class TMessageBoxAnswerer {
public:
  TMessageBoxAnswerer() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      texts << box->text();
      box->done(box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::Ok);
    });
    timer_.start();
  }
  QStringList texts;

private:
  QTimer timer_;
};

// Types text one key at a time; QTest's own typing knows only Latin keys.
inline void TypeText(QWidget* w, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

template <class T>
T* Find(QObject* root, const QString& name) {
  return root->findChild<T*>(name);
}
