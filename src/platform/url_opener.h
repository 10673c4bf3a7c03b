#pragma once

#include <string>

namespace dw::platform {

// Opens a web address in the user's browser without waiting for it.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void Open(const std::string& url) = 0;
};

}  // namespace dw::platform
