#pragma once

#include "platform/url_opener.h"

namespace dw::platform::windows {

// Opens the address with the user's default browser through the shell.
class ShellUrlOpener : public UrlOpener {
 public:
  void Open(const std::string& url) override;
};

}  // namespace dw::platform::windows
