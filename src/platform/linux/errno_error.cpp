#include "platform/linux/errno_error.h"

#include <cerrno>
#include <cstring>

namespace dw::platform::linux_backend {

ErrnoError::ErrnoError(int code) : PlatformError(std::strerror(code)), code_(code) {}

void ThrowErrno() {
  // Read before the throw: making room for the exception may call malloc, which may set errno.
  const int code = errno;
  throw ErrnoError(code);
}

}  // namespace dw::platform::linux_backend
