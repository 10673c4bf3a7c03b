#pragma once

#include <stdexcept>
#include <string>

namespace dw::platform {

// Thrown by every platform backend when an operating-system call fails. what() is the
// platform's own description of the failure, shown unchanged in the failure report.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace dw::platform
