#pragma once

#include <memory>
#include <string>

#include "platform/host_files.h"

namespace dw::platform::linux_backend {

// The folder `path` held by its descriptor; every call acts relative to it (openat, mkdirat,
// symlinkat, renameat2, unlinkat) and never follows a link. Throws PlatformError.
std::unique_ptr<HostFolder> OpenHostFolder(const std::string& path);

}  // namespace dw::platform::linux_backend
