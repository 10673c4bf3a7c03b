#pragma once

#include <string>

namespace dw::platform::linux_backend {

// The user's store of kept items: "Quillane/Corvantis Drive Warden Kit/Kept" under
// $XDG_DATA_HOME (default ~/.local/share). Not created here.
std::string KeptStoreFolder();

}  // namespace dw::platform::linux_backend
