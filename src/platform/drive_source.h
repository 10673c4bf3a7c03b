#pragma once

#include <string>
#include <vector>

namespace dw::platform {

// Drive types as the drive enumeration reports them.
namespace drive_type {
inline constexpr int kUnknown = 0;
inline constexpr int kRemovable = 1;
inline constexpr int kFixed = 2;
inline constexpr int kNetwork = 3;
inline constexpr int kCdRom = 4;
inline constexpr int kRamDisk = 5;
}  // namespace drive_type

// The drives of the system, each named by one upper-case letter whose root is letter + ":".
// Each property is asked separately, readiness first, since asking a drive without a medium
// can be slow and the others may fail on it. Failures throw PlatformError.
class DriveSource {
 public:
  virtual ~DriveSource() = default;
  // Every drive letter, in ascending order.
  virtual std::vector<std::string> DriveLetters() = 0;
  virtual bool IsReady(const std::string& letter) = 0;
  virtual int DriveType(const std::string& letter) = 0;
  // The volume name (label), possibly empty.
  virtual std::string VolumeName(const std::string& letter) = 0;
  // How people know the drive at `root` ("E:", or a plain folder a scan was given): where the
  // letters are the system's own names for drives, the root itself. Never throws.
  virtual std::string NameForPeople(const std::string& root) { return root; }
};

}  // namespace dw::platform
