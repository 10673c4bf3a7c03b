/*
 * Waits for an exclusive flock on the descriptor, returning without one where the file system
 * offers none.
 */
#include "platform/linux/append_lock.h"

#include <sys/file.h>

#include <cerrno>

#include "platform/linux/errno_error.h"

namespace dw::platform::linux_backend {

bool LockUnavailable(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

void LockForAppend(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    // A signal handler cut the wait short, so ask again.
    if (errno == EINTR) continue;
    if (LockUnavailable(errno)) return;
    ThrowErrno();
  }
}

}  // namespace dw::platform::linux_backend
