#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dw::platform {

// Where a drive is now.
struct DrivePlace {
  std::string folder;                   // the host folder of its root: "/media/ann/KINGSTON", "E:\"
  std::string label;                    // its volume name now, empty when it has none
  std::optional<std::uint32_t> serial;  // its volume serial number, when the drive has one
  // The file system's own identity (its UUID, or its serial as text), which no other volume
  // shares; empty when none is known. For a folder: that of the file system holding it now.
  std::string volumeId = {};
};

// Finds the present place of a drive root ("E:") or of a plain folder a scan was given.
class DrivePlaces {
 public:
  virtual ~DrivePlaces() = default;
  // Empty when no such drive or folder is present now. A folder given by a relative path is
  // found from the current folder and told by its absolute path. Never throws.
  virtual std::optional<DrivePlace> Find(const std::string& root) = 0;
};

}  // namespace dw::platform
