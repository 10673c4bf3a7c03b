#pragma once

#include <optional>
#include <string>

namespace dw::app::cli {

// Waits for removable drives to arrive, as the window's automatic scan does, and for the word
// to stop. Nothing it is told while a scan runs ends that scan: it is heard at the next wait.
class DriveWatch {
 public:
  virtual ~DriveWatch() = default;
  // Begins watching; drives already there are not arrivals. Throws PlatformError when the
  // system's drive events cannot be had.
  virtual void Start() = 0;
  // The root of the next drive to arrive ("E:"), waiting as long as it takes; empty once told
  // to stop.
  virtual std::optional<std::string> NextArrival() = 0;
};

}  // namespace dw::app::cli
