#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/linux/linux_drive_source.h"
#include "platform/linux/scoped_fd.h"

namespace dw::platform::linux_backend {

// A volume notification as the window's device handlers take it.
struct DeviceEvent {
  enum class Kind { kArrival, kRemoval };
  Kind kind = Kind::kArrival;
  std::int32_t deviceType = 2;  // a volume
  std::int32_t unitMask = 0;    // bit 0 is A
};

// Watches the mount table and turns removable volumes that appear or vanish into volume
// notifications. The kernel flags a change of the mount table on its file with POLLPRI; a
// window's event loop watches Fd() and calls ReadChanges(), so no thread is needed.
class MountMonitor {
 public:
  explicit MountMonitor(LinuxDriveSource& drives);

  int Fd() const { return fd_.Get(); }
  // Waits up to `timeoutMs` for the mount table to change; true when it did.
  bool WaitForChange(int timeoutMs);
  // Re-reads the mount table and reports the removals, then the arrivals, since the last call.
  std::vector<DeviceEvent> ReadChanges();

 private:
  std::map<std::string, std::string> Snapshot() const;  // letter -> identity

  LinuxDriveSource& drives_;
  ScopedFd fd_;
  std::map<std::string, std::string> known_;
};

}  // namespace dw::platform::linux_backend
