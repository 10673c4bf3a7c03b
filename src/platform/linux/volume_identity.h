#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dw::platform::linux_backend {

// Who a mounted file system is, so that a kept entry goes back onto the same one only.
struct VolumeIdentity {
  std::string label;
  std::string id;  // its UUID, or its serial as "1A2B-3C4D"; empty when none is known
  std::optional<std::uint32_t> serial;  // the 32-bit volume serial of FAT, exFAT and NTFS
};

// The identity of the file system on the block device `devNumber` ("MAJ:MIN") mounted at
// `folder`: its UUID read by libblkid from the device, else udev's record of it, else (for FAT)
// the serial the kernel read from the boot sector. Never throws.
VolumeIdentity IdentifyVolume(const std::string& devNumber, const std::string& folder);

// The 32-bit serial a FAT ("1A2B-3C4D") or NTFS (16 hex digits) UUID stands for; none for
// other UUIDs.
std::optional<std::uint32_t> SerialOfUuid(const std::string& uuid);

// The serial as FAT and Windows show it: "1A2B-3C4D".
std::string SerialText(std::uint32_t serial);

}  // namespace dw::platform::linux_backend
