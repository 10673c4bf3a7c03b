#include "platform/linux/errno_error.h"

#include <cerrno>
#include <cstring>

namespace dw::platform::linux_backend {

ErrnoError::ErrnoError(int code) : PlatformError(std::strerror(code)), code_(code) {}

void ThrowErrno() {
  throw ErrnoError(errno);
}

}  // namespace dw::platform::linux_backend
