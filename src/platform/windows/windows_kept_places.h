#pragma once

#include <string>

#include "platform/drive_places.h"

namespace dw::platform::windows {

// The user's store of kept items: "%LOCALAPPDATA%\Quillane\Corvantis Drive Warden Kit\Kept".
// Not created here.
std::string KeptStoreFolder();

// A drive root ("E:") is its root folder while a volume is ready there; a plain folder is itself
// while it is present.
class WindowsDrivePlaces : public DrivePlaces {
 public:
  std::optional<DrivePlace> Find(const std::string& root) override;
};

}  // namespace dw::platform::windows
