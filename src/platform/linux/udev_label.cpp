/*
 * Looks up a block device's label, UUID and device node in udev, and reads the label through
 * libblkid where udev has none to tell. AskUdev keeps three label states apart: a name, an empty
 * name and unset. SystemVolumeLabel relies on that difference to decide whether BlkidLabel is
 * needed.
 */
#include "platform/linux/udev_label.h"

#include <libudev.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <memory>

#include "platform/linux/blkid_label.h"

namespace dw::platform::linux_backend {

namespace {

struct UdevUnref {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};

// stoul stops at the first character that is no digit, so `used` must cover each half in full:
// "8:17" gives 8 and 17, while "8:17p" is refused. It throws on text without a number, which ends
// in false as well.
bool ParseDevNumber(const std::string& text, unsigned& major, unsigned& minor) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  try {
    std::size_t used = 0;
    major = static_cast<unsigned>(std::stoul(text.substr(0, colon), &used));
    if (used != colon) return false;
    const std::string rest = text.substr(colon + 1);
    minor = static_cast<unsigned>(std::stoul(rest, &used));
    return used == rest.size();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string DecodeUdevEscapes(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "My\x20Disk" becomes "My Disk"; an escape cut short by the end of the text is copied as it
    // stands.
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 3]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      // The loop's own ++i steps past the fourth character.
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

UdevVolume AskUdev(const std::string& devNumber) {
  UdevVolume volume;
  unsigned major = 0, minor = 0;
  if (!ParseDevNumber(devNumber, major, minor)) return volume;
  const std::unique_ptr<udev, UdevUnref> context(udev_new());
  if (!context) return volume;
  const std::unique_ptr<udev_device, UdevUnref> device(
      udev_device_new_from_devnum(context.get(), 'b', makedev(major, minor)));
  if (!device) return volume;
  // libudev owns the strings it returns and frees them with the device, so they are copied into
  // `volume`.
  if (const char* node = udev_device_get_devnode(device.get())) volume.deviceNode = node;
  if (const char* uuid = udev_device_get_property_value(device.get(), "ID_FS_UUID")) {
    volume.uuid = uuid;
  }
  if (const char* encoded = udev_device_get_property_value(device.get(), "ID_FS_LABEL_ENC")) {
    volume.label = DecodeUdevEscapes(encoded);
  } else if (udev_device_get_is_initialized(device.get()) > 0 &&
             udev_device_get_property_value(device.get(), "ID_FS_TYPE") != nullptr) {
    volume.label = std::string();  // probed by udev: a file system without a label
  }
  return volume;
}

std::string SystemVolumeLabel(const std::string& devNumber) {
  const UdevVolume known = AskUdev(devNumber);
  // An empty label is an answer too and ends the search.
  if (known.label) return *known.label;
  if (known.deviceNode.empty()) return {};
  return BlkidLabel(known.deviceNode).value_or(std::string());
}

}  // namespace dw::platform::linux_backend
