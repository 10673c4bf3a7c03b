/*
 * Lets one running copy per folder hold a lock, and lets later starts ask it over a local socket
 * to show itself. Claim comes first: the lock's holder calls Listen, while a later start calls
 * HandOver. One line goes each way, the request and then the answer.
 */
#include "app/qt/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace dw::app::qt {

namespace {
constexpr char kShow[] = "show\n";
constexpr char kShown[] = "shown\n";
constexpr int kAnswerMilliseconds = 5000;
}  // namespace

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)), lock_(LockPath()) {
  // Only a lock whose process is gone is stale; a long-running copy's lock never is.
  lock_.setStaleLockTime(0);
}

// Members are destroyed after this body, so the socket closes while the lock is still held and
// cannot disturb a successor's.
SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

QString SingleInstance::RuntimeFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::Role SingleInstance::Claim() {
  if (folder_.isEmpty() || !QDir(folder_).exists()) return Role::kUnguarded;
  if (lock_.tryLock(0)) return Role::kFirst;
  // Only a lock held elsewhere means a later start; other errors, such as a folder without write
  // permission, leave the copy unguarded.
  return lock_.error() == QLockFile::LockFailedError ? Role::kLater : Role::kUnguarded;
}

void SingleInstance::Listen(std::function<void()> show) {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // The lock is ours: a socket left behind by a copy that crashed can go.
  QLocalServer::removeServer(SocketPath());
  if (!server_->listen(SocketPath())) {
    qWarning("Later starts cannot reach this copy: %s", qPrintable(server_->errorString()));
    return;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                   [server = server_.get(), show = std::move(show)] {
                     while (QLocalSocket* peer = server->nextPendingConnection()) {
                       QObject::connect(peer, &QLocalSocket::disconnected, peer,
                                        &QObject::deleteLater);
                       QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, show] {
                         // A partial line stays buffered until more arrives.
                         if (!peer->canReadLine()) return;
                         if (peer->readLine() == kShow) {
                           // Runs before the answer is written, so the answer means show() has
                           // returned.
                           show();
                           peer->write(kShown);
                         }
                         peer->disconnectFromServer();
                       });
                     }
                   });
}

// The wait bounds only the retries to connect; even 0 makes one attempt. Once connected, a missing
// or different answer returns false without another try.
bool SingleInstance::HandOver(int waitMilliseconds) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (socket.waitForConnected(1000)) {
      socket.write(kShow);
      socket.waitForBytesWritten(kAnswerMilliseconds);
      while (!socket.canReadLine() && socket.waitForReadyRead(kAnswerMilliseconds)) {
      }
      return socket.canReadLine() && socket.readLine() == kShown;
    }
    // The first copy may still be starting: it listens once its window exists.
    if (waited.elapsed() >= waitMilliseconds) return false;
    QThread::msleep(100);
  }
}

}  // namespace dw::app::qt
