/*
 * Keeps one running copy per key with a local socket. A new start calls AskRunningCopy first. It
 * connects to the key and writes the activate line, and only when nothing answers within 500 ms
 * does Listen take the key. The listening copy emits Activate for each client whose data begins
 * with that line.
 */
#include "ui/main/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray kActivate = "activate\n";
}

TSingleInstance::TSingleInstance(const QString& key, QObject* parent) : QObject(parent), key_(key) {}
TSingleInstance::~TSingleInstance() = default;

QString TSingleInstance::DefaultKey() {
  QString user = qEnvironmentVariable("USER");
  // When USER is unset, the home directory's name serves as the user.
  if (user.isEmpty()) user = QDir::home().dirName();
  return QStringLiteral("kvaris-") + user;
}

bool TSingleInstance::AskRunningCopy() {
  QLocalSocket socket;
  socket.connectToServer(key_);
  if (!socket.waitForConnected(500)) return false;
  socket.write(kActivate);
  socket.waitForBytesWritten(500);
  socket.disconnectFromServer();
  return true;
}

bool TSingleInstance::Listen() {
  server_ = new QLocalServer(this);
  // UserAccessOption limits the socket to the user who created it.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(key_)) {
    // Nobody answered on it: the socket file is a leftover.
    QLocalServer::removeServer(key_);
    if (!server_->listen(key_)) return false;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* s = server_->nextPendingConnection()) {
      connect(s, &QLocalSocket::readyRead, this, [this, s] {
        // The match ignores the trailing newline. The client socket is released after its first
        // read, whatever it held.
        if (s->readAll().startsWith(kActivate.trimmed())) emit Activate();
        s->deleteLater();
      });
      // Clients that disconnect without sending anything are released here.
      connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
  });
  return true;
}
