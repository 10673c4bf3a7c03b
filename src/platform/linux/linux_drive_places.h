#pragma once

#include "platform/drive_places.h"
#include "platform/linux/linux_drive_source.h"

namespace dw::platform::linux_backend {

// A drive root ("E:") is where the removable volume with that letter is mounted now; a plain
// folder is itself while it is present.
class LinuxDrivePlaces : public DrivePlaces {
 public:
  explicit LinuxDrivePlaces(LinuxDriveSource& drives) : drives_(drives) {}
  std::optional<DrivePlace> Find(const std::string& root) override;

 private:
  LinuxDriveSource& drives_;
};

}  // namespace dw::platform::linux_backend
