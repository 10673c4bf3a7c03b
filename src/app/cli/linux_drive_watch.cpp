#include "app/cli/linux_drive_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "drives/unit_mask.h"
#include "platform/linux/errno_error.h"

namespace dw::app::cli {

namespace linux_backend = platform::linux_backend;

void LinuxDriveWatch::Start() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Blocked before anything else starts, so every thread the scans start inherits the mask.
  if (sigprocmask(SIG_BLOCK, &stop, nullptr) != 0) linux_backend::ThrowErrno();
  signals_ = linux_backend::ScopedFd(signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!signals_.Valid()) linux_backend::ThrowErrno();
  // Reads the mount table once: what is mounted now is there already, not arriving.
  monitor_ = std::make_unique<linux_backend::MountMonitor>(drives_);
}

bool LinuxDriveWatch::StopHeard() {
  signalfd_siginfo info;
  return ::read(signals_.Get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info);
}

std::optional<std::string> LinuxDriveWatch::NextArrival() {
  for (;;) {
    if (StopHeard()) return std::nullopt;
    if (!arrived_.empty()) {
      std::string root = std::move(arrived_.front());
      arrived_.pop_front();
      return root;
    }
    pollfd fds[2] = {{monitor_->Fd(), POLLPRI, 0}, {signals_.Get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      linux_backend::ThrowErrno();
    }
    if ((fds[1].revents & POLLIN) != 0) continue;  // read at the top
    if ((fds[0].revents & (POLLPRI | POLLERR)) == 0) continue;
    for (const linux_backend::DeviceEvent& event : monitor_->ReadChanges()) {
      if (event.kind != linux_backend::DeviceEvent::Kind::kArrival) continue;
      // The unit mask read as the window's arrival handler reads it.
      const std::string letter = drives::MaskToDriveLetter(event.unitMask);
      if (!letter.empty()) arrived_.push_back(letter + ":");
    }
  }
}

}  // namespace dw::app::cli
