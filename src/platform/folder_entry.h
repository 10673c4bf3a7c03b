#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dw::platform {

// One entry of a folder listing.
struct FolderEntry {
  std::string name;  // as stored on the drive, no path
  // The attribute word as the file system keeps it (all bits, not reduced). Empty when it could
  // not be read; attributeError then holds the platform's description.
  std::optional<std::uint32_t> attributes;
  std::string attributeError;
};

}  // namespace dw::platform
