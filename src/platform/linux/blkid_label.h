#pragma once

#include <optional>
#include <string>

namespace dw::platform::linux_backend {

// The label of the file system on the block device file `deviceNode`, read by libblkid from the
// device itself: empty for a file system without one; unset when the device cannot be read (no
// permission, no medium) or holds no file system libblkid knows.
std::optional<std::string> BlkidLabel(const std::string& deviceNode);

}  // namespace dw::platform::linux_backend
