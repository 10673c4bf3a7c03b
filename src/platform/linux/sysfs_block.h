#pragma once

#include <optional>
#include <string>

#include "platform/linux/mount_table.h"

namespace dw::platform::linux_backend {

// What sysfs tells about the block device under a mount and about its disk.
struct BlockDevice {
  std::string devNumber;   // "8:17", as in the device's "dev" file
  bool removable = false;  // the disk's "removable" flag is 1
  bool onUsb = false;      // the disk hangs off a USB bus
  bool optical = false;    // a CD/DVD drive
};

// The block device a mount is on, found through <sysRoot>/dev/block/MAJ:MIN, or, for a FUSE
// mount (whose device number is anonymous), through the device file it names. Empty when the
// mount is not on a block device.
std::optional<BlockDevice> ProbeBlockDevice(const std::string& sysRoot, const MountEntry& mount);

}  // namespace dw::platform::linux_backend
