#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/cli/drive_watch.h"
#include "platform/linux/linux_drive_source.h"
#include "platform/linux/mount_monitor.h"
#include "platform/linux/scoped_fd.h"

namespace dw::app::cli {

// Removable drives arriving on Linux, heard from the mount table as the window hears them, and
// SIGINT and SIGTERM heard through a signalfd: both signals are blocked from Start on, so one
// that comes during a scan waits for the next NextArrival, never cutting a removal short. Waits
// in poll() on both descriptors, with no timeout.
class LinuxDriveWatch : public DriveWatch {
 public:
  explicit LinuxDriveWatch(platform::linux_backend::LinuxDriveSource& drives) : drives_(drives) {}

  void Start() override;
  std::optional<std::string> NextArrival() override;

 private:
  bool StopHeard();  // a signal is waiting; reads it

  platform::linux_backend::LinuxDriveSource& drives_;
  std::unique_ptr<platform::linux_backend::MountMonitor> monitor_;
  platform::linux_backend::ScopedFd signals_;
  std::deque<std::string> arrived_;  // roots not scanned yet, in order of arrival
};

}  // namespace dw::app::cli
