#pragma once

#include <string>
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

// Parses the text of a mountinfo file. Lines that do not have the documented fields are skipped.
std::vector<MountEntry> ParseMountInfo(const std::string& text);

// Decodes the "\ooo" escapes the kernel writes for blanks, tabs, newlines and backslashes.
std::string DecodeMountEscapes(const std::string& field);

}  // namespace dw::platform::linux_backend
