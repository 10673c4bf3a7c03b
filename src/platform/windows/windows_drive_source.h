#pragma once

#include "platform/drive_source.h"

namespace dw::platform::windows {

// The logical drives of the system. Asking a drive without a medium never brings up the
// system's "no disk" box.
class WindowsDriveSource : public DriveSource {
 public:
  std::vector<std::string> DriveLetters() override;
  bool IsReady(const std::string& letter) override;
  int DriveType(const std::string& letter) override;
  std::string VolumeName(const std::string& letter) override;
};

}  // namespace dw::platform::windows
