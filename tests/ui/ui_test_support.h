#pragma once
// Helpers of the window tests: finding controls by name and answering the
// modal dialogs a step opens.
#include <QApplication>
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

template <class T>
T* Find(QObject* root, const QString& name) {
  return root->findChild<T*>(name);
}
