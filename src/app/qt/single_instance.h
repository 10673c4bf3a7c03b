#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QString>
#include <functional>
#include <memory>

namespace dw::app::qt {

// One running copy per user session. The first copy holds a lock file in the session's runtime
// folder and listens on a local socket beside it; a later copy finds the lock held, asks the
// first copy over the socket to show its window, and ends. A lock left by a copy that crashed
// names a process that no longer runs, and is taken over.
class SingleInstance {
 public:
  // `folder` holds the lock and the socket: the user's runtime folder by default.
  explicit SingleInstance(QString folder = RuntimeFolder());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  enum class Role {
    kFirst,      // this copy runs; later ones hand over to it
    kLater,      // another copy runs: hand over, then end
    kUnguarded,  // no lock can be had here (no writable runtime folder): this copy just runs
  };
  Role Claim();

  // For the first copy: `show` runs, on the event loop, each time a later copy starts.
  void Listen(std::function<void()> show);
  // For a later copy: asks the running copy to show its window, waiting for it to start
  // listening if it is still starting; true once it has answered.
  bool HandOver(int waitMilliseconds = 10000);

  QString LockPath() const { return folder_ + "/drivewarden.lock"; }
  QString SocketPath() const { return folder_ + "/drivewarden.socket"; }
  static QString RuntimeFolder();

 private:
  QString folder_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace dw::app::qt
