#pragma once

namespace dw::platform::linux_backend {

// True for the errors flock gives where the file system keeps no locks (some network and FUSE
// file systems): appending there goes on without the lock rather than failing every time.
bool LockUnavailable(int error);

// Takes the exclusive lock that keeps two programs' lines whole in one file, or none where the
// file system has no locks. Throws PlatformError on any other failure.
void LockForAppend(int fd);

}  // namespace dw::platform::linux_backend
