#pragma once

#include <string>

#include "platform/platform_error.h"

namespace dw::platform::linux_backend {

// A PlatformError whose text is strerror(code), keeping the code for callers that decide on it.
class ErrnoError : public PlatformError {
 public:
  explicit ErrnoError(int code);
  int Code() const { return code_; }

 private:
  int code_;
};

// Throws ErrnoError for the current errno.
[[noreturn]] void ThrowErrno();

}  // namespace dw::platform::linux_backend
