#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dw::platform::linux_backend {

// One line of /proc/<pid>/mountinfo, with the kernel's octal escapes decoded.
struct MountEntry {
  int mountId = 0;
  unsigned major = 0;
  unsigned minor = 0;
  std::string root;  // the folder of the file system mounted here
  std::string mountPoint;
  std::string fsType;
  std::string source;  // the device, "/dev/sdb1", or what a FUSE mount names
};

// Parses the text of a mountinfo file: fields are split at single spaces, as the kernel writes
// them. Lines that do not have the documented fields are skipped.
std::vector<MountEntry> ParseMountInfo(std::string_view text);

// Decodes the "\ooo" escapes the kernel writes for blanks, tabs, newlines and backslashes.
std::string DecodeMountEscapes(std::string_view field);

}  // namespace dw::platform::linux_backend
