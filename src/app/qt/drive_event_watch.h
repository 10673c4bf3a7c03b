#pragma once

#include <QSocketNotifier>

#include "platform/linux/mount_monitor.h"
#include "shell/form1.h"

namespace dw::app::qt {

// Hands the mount table's changes to the window's device handlers from Qt's event loop.
class DriveEventWatch {
 public:
  DriveEventWatch(platform::linux_backend::MountMonitor& monitor, shell::Form1& form);

 private:
  void Deliver();

  platform::linux_backend::MountMonitor& monitor_;
  shell::Form1& form_;
  // The kernel flags a changed mount table as an exceptional condition (POLLPRI).
  QSocketNotifier notifier_;
};

}  // namespace dw::app::qt
