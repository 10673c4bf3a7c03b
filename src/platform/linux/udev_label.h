#pragma once

#include <string>

namespace dw::platform::linux_backend {

// The file-system label udev recorded for a block device ("8:17") in its database folder,
// decoded from ID_FS_LABEL_ENC; empty when there is none.
std::string UdevLabel(const std::string& udevDataFolder, const std::string& devNumber);

// Decodes udev's "\xNN" escapes.
std::string DecodeUdevEscapes(const std::string& text);

}  // namespace dw::platform::linux_backend
