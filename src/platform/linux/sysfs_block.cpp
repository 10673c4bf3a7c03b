/*
 * Finds the sysfs folder of the block device behind a mount and reads from it what kind of drive
 * it is. DeviceFolder tries the device number first and then the device the mount names;
 * ProbeBlockDevice goes from a partition up to its disk for the drive's flags.
 */
#include "platform/linux/sysfs_block.h"

#include <filesystem>
#include <fstream>

namespace dw::platform::linux_backend {

namespace fs = std::filesystem;

namespace {

// A file that is missing or unreadable gives an empty line, so a flag compared with "1" is then
// false.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::optional<fs::path> Resolve(const fs::path& link) {
  std::error_code error;
  fs::path target = fs::canonical(link, error);
  if (error) return std::nullopt;
  return target;
}

std::optional<fs::path> DeviceFolder(const std::string& sysRoot, const MountEntry& mount) {
  const fs::path sys(sysRoot);
  if (mount.major != 0) {
    if (auto dir = Resolve(sys / "dev" / "block" /
                           (std::to_string(mount.major) + ":" + std::to_string(mount.minor)))) {
      return dir;
    }
  }
  if (mount.source.rfind("/dev/", 0) != 0) return std::nullopt;
  // A FUSE mount such as ntfs-3g names its device; /dev/disk/by-* links lead to the real name.
  std::error_code error;
  fs::path device = fs::canonical(mount.source, error);
  if (error) device = mount.source;
  // A link that leads to /dev/sdb1 ends up as class/block/sdb1.
  return Resolve(sys / "class" / "block" / device.filename());
}

}  // namespace

std::optional<BlockDevice> ProbeBlockDevice(const std::string& sysRoot, const MountEntry& mount) {
  const auto dir = DeviceFolder(sysRoot, mount);
  if (!dir) return std::nullopt;
  // The resolved folder of sdb1 lies inside that of sdb, so its parent is the disk.
  const fs::path disk = fs::exists(*dir / "partition") ? dir->parent_path() : *dir;

  BlockDevice device;
  device.devNumber = FirstLine(*dir / "dev");
  device.removable = FirstLine(disk / "removable") == "1";
  for (const auto& part : disk) {
    // The resolved path names each bus on the way, such as "usb1", so the prefix fits whatever the
    // bus number.
    if (part.string().rfind("usb", 0) == 0) device.onUsb = true;
  }
  // SCSI peripheral type 5 is a CD/DVD drive.
  device.optical =
      disk.filename().string().rfind("sr", 0) == 0 || FirstLine(disk / "device" / "type") == "5";
  return device;
}

}  // namespace dw::platform::linux_backend
