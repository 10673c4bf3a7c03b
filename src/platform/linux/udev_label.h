#pragma once

#include <optional>
#include <string>

namespace dw::platform::linux_backend {

// What udev knows of a block device ("8:17").
struct UdevVolume {
  // The file system label (ID_FS_LABEL_ENC, decoded); empty for a file system without one.
  // Unset when udev has not probed the device: no udev daemon runs, or it has not got to it.
  std::optional<std::string> label;
  std::string deviceNode;  // "/dev/sdb1", from sysfs; empty when the device is unknown
  std::string uuid;        // the file system's UUID (ID_FS_UUID); empty when udev tells none
};

// Asks libudev about the block device `devNumber` ("MAJ:MIN").
UdevVolume AskUdev(const std::string& devNumber);

// Decodes udev's "\xNN" escapes.
std::string DecodeUdevEscapes(const std::string& text);

// The label of the block device `devNumber` from the system's own sources: udev's record, or,
// where udev knows nothing of the device, the file system itself read through libblkid when
// the device can be read. Empty when neither tells one.
std::string SystemVolumeLabel(const std::string& devNumber);

}  // namespace dw::platform::linux_backend
