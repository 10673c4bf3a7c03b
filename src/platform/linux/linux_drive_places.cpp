#include "platform/linux/linux_drive_places.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>

#include "platform/linux/mount_table.h"
#include "platform/linux/sysfs_block.h"
#include "platform/linux/volume_identity.h"

namespace dw::platform::linux_backend {

namespace {

DrivePlace PlaceOf(const std::string& folder, const VolumeIdentity& identity) {
  return DrivePlace{folder, identity.label, identity.serial, identity.id};
}

// The identity of the file system holding `folder` (device `device`), found through the mount
// table; none for one not on a block device (tmpfs, an overlay) or when the table cannot be read.
VolumeIdentity HoldingVolume(const LinuxDriveSource::Paths& paths, const std::string& folder,
                             dev_t device) {
  std::ifstream in(paths.mountInfo);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) return {};
  for (const MountEntry& mount : ParseMountInfo(text.str())) {
    if (mount.major != major(device) || mount.minor != minor(device)) continue;
    const auto block = ProbeBlockDevice(paths.sysRoot, mount);
    if (!block || block->devNumber.empty()) return {};
    return IdentifyVolume(block->devNumber, folder);
  }
  return {};
}

}  // namespace

std::optional<DrivePlace> LinuxDrivePlaces::Find(const std::string& root) {
  const bool letterRoot =
      root.size() == 2 && root[1] == ':' &&
      ((root[0] >= 'A' && root[0] <= 'Z') || (root[0] >= 'a' && root[0] <= 'z'));
  if (letterRoot) {
    try {
      drives_.Refresh();
    } catch (const std::exception&) {
      return std::nullopt;  // no mount table: no drive can be told present
    }
    const char letter = static_cast<char>(root[0] & ~0x20);
    for (const RemovableVolume& volume : drives_.Volumes()) {
      if (volume.letter != std::string(1, letter)) continue;
      VolumeIdentity identity = volume.devNumber.empty()
                                    ? VolumeIdentity{}
                                    : IdentifyVolume(volume.devNumber, volume.mountPoint);
      identity.label = volume.label;
      return PlaceOf(volume.mountPoint, identity);
    }
    return std::nullopt;
  }
  struct stat st {};
  if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  char absolute[PATH_MAX];
  if (::realpath(root.c_str(), absolute) == nullptr) return std::nullopt;
  // A stick scanned by its folder is told by its own label and serial; a bare mount folder
  // left after the stick went is on another file system, and is told so.
  return PlaceOf(absolute, HoldingVolume(drives_.FilePaths(), absolute, st.st_dev));
}

}  // namespace dw::platform::linux_backend
