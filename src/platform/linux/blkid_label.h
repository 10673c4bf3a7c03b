#pragma once

#include <optional>
#include <string>

namespace dw::platform::linux_backend {

// The label of the file system on the block device file `deviceNode`, read by libblkid from the
// device itself: empty for a file system without one; unset when the device cannot be read (no
// permission, no medium) or holds no file system libblkid knows.
std::optional<std::string> BlkidLabel(const std::string& deviceNode);

// The UUID of the file system on `deviceNode` as libblkid tells it ("1A2B-3C4D" for FAT, the
// serial's 16 hex digits for NTFS); empty when the device cannot be read or has none.
std::string BlkidUuid(const std::string& deviceNode);

}  // namespace dw::platform::linux_backend
