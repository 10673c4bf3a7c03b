/*
 * Resolves a root to the folder it stands for now, with its label and volume serial where there
 * are any. For a drive letter, Find refreshes the shared drive source and searches its volumes;
 * other text is taken as a host folder. A drive or folder that is not there gives an empty result,
 * not an exception.
 */
#include "platform/linux/linux_drive_places.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <exception>

#include "platform/linux/dos_attributes.h"
#include "platform/linux/scoped_fd.h"

namespace dw::platform::linux_backend {

namespace {

// FAT's volume serial number of the file system holding `folder`; others tell none here.
std::optional<std::uint32_t> SerialOf(const std::string& folder) {
  const ScopedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::uint32_t serial = 0;
  // A failure here only costs the serial: Find still returns the place.
  if (!fd.Valid() || ChannelForFd(fd.Get()) != AttributeChannel::kFatIoctl ||
      ::ioctl(fd.Get(), FAT_IOCTL_GET_VOLUME_ID, &serial) != 0) {
    return std::nullopt;
  }
  return serial;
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
    // Clearing bit 0x20 makes an ASCII letter upper case, as the volumes hold it: 'e' (0x65)
    // becomes 'E' (0x45).
    const char letter = static_cast<char>(root[0] & ~0x20);
    for (const RemovableVolume& volume : drives_.Volumes()) {
      if (volume.letter == std::string(1, letter)) {
        return DrivePlace{volume.mountPoint, volume.label, SerialOf(volume.mountPoint)};
      }
    }
    return std::nullopt;
  }
  struct stat st {};
  if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  char absolute[PATH_MAX];
  if (::realpath(root.c_str(), absolute) == nullptr) return std::nullopt;
  return DrivePlace{absolute, "", SerialOf(absolute)};
}

}  // namespace dw::platform::linux_backend
