#pragma once

#include <memory>
#include <string>

#include "platform/host_files.h"

namespace dw::platform::windows {

// The folder `path` held by a handle; every entry is created, opened and renamed relative to the
// handle of the folder holding it (NtCreateFile with a root directory), as itself, never through
// a reparse point. A held folder shares no deletion, so no other program can move it away or
// replace it meanwhile. Throws PlatformError.
std::unique_ptr<HostFolder> OpenHostFolder(const std::string& path);

}  // namespace dw::platform::windows
