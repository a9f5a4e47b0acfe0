#pragma once
// One running copy per user: the first copy listens on a local socket
// named after the user; a second start finds it there, asks it to come
// forward and ends.
#include <QObject>
#include <QString>

class QLocalServer;

class TSingleInstance : public QObject {
  Q_OBJECT
public:
  // key: the socket name; DefaultKey() for the program.
  explicit TSingleInstance(const QString& key, QObject* parent = nullptr);
  ~TSingleInstance() override;

  static QString DefaultKey();

  // True when another copy answers; it has been asked to come forward.
  bool AskRunningCopy();
  // Starts listening; a socket left by a copy that crashed is replaced.
  bool Listen();

signals:
  // Another start asked this copy to come forward.
  void Activate();

private:
  QString key_;
  QLocalServer* server_ = nullptr;
};
