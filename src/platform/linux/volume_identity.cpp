/*
 * Gathers label, UUID and 32-bit serial of a mounted file system from several sources, each tried
 * only when the one before gave nothing. IdentifyVolume settles the id first, since the serial is
 * derived from it where its form allows. Only without such a serial is the mounted folder itself
 * asked, and that serial can in turn stand in for a missing id.
 */
#include "platform/linux/volume_identity.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>

#include <cstdio>

#include "platform/linux/blkid_label.h"
#include "platform/linux/dos_attributes.h"
#include "platform/linux/scoped_fd.h"
#include "platform/linux/udev_label.h"

namespace dw::platform::linux_backend {

namespace {

bool AllHex(const std::string& text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return !text.empty();
}

// FAT's volume serial number, as the kernel read it from the boot sector of the file system
// holding `folder`; others tell none this way.
std::optional<std::uint32_t> BootSectorSerial(const std::string& folder) {
  const ScopedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::uint32_t serial = 0;
  // The checks run left to right, so the FAT request goes only to a folder that opened and whose
  // channel is the FAT one.
  if (!fd.Valid() || ChannelForFd(fd.Get()) != AttributeChannel::kFatIoctl ||
      ::ioctl(fd.Get(), FAT_IOCTL_GET_VOLUME_ID, &serial) != 0) {
    return std::nullopt;
  }
  return serial;
}

}  // namespace

std::optional<std::uint32_t> SerialOfUuid(const std::string& uuid) {
  std::string digits;
  if (uuid.size() == 9 && uuid[4] == '-') {
    digits = uuid.substr(0, 4) + uuid.substr(5);
  } else if (uuid.size() == 16) {
    digits = uuid.substr(8);  // NTFS: the low half of its 64-bit serial is what Windows shows
  }
  // "1A2B-3C4D" arrives here as "1A2B3C4D" and gives 0x1A2B3C4D. Eight hex digits always fit 32
  // bits, and checking them first keeps stoul from throwing.
  if (digits.size() != 8 || !AllHex(digits)) return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
}

std::string SerialText(std::uint32_t serial) {
  // Nine characters and the closing null; 0x2A becomes "0000-002A".
  char text[10];
  std::snprintf(text, sizeof text, "%04X-%04X", serial >> 16, serial & 0xFFFF);
  return text;
}

VolumeIdentity IdentifyVolume(const std::string& devNumber, const std::string& folder) {
  VolumeIdentity identity;
  const UdevVolume known = AskUdev(devNumber);
  identity.label = SystemVolumeLabel(devNumber);
  if (!known.deviceNode.empty()) identity.id = BlkidUuid(known.deviceNode);
  if (identity.id.empty()) identity.id = known.uuid;
  identity.serial = SerialOfUuid(identity.id);
  if (!identity.serial) identity.serial = BootSectorSerial(folder);
  if (identity.id.empty() && identity.serial) identity.id = SerialText(*identity.serial);
  return identity;
}

}  // namespace dw::platform::linux_backend
