#include "platform/linux/linux_drive_places.h"

#include <sys/stat.h>

#include <exception>

namespace dw::platform::linux_backend {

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
      if (volume.letter == std::string(1, letter))
        return DrivePlace{volume.mountPoint, volume.label};
    }
    return std::nullopt;
  }
  struct stat st {};
  if (root.empty() || ::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return DrivePlace{root, ""};
}

}  // namespace dw::platform::linux_backend
