#pragma once

#include "platform/url_opener.h"

namespace dw::app::qt {

// Opens web addresses in the desktop's browser (QDesktopServices).
class DesktopUrlOpener : public platform::UrlOpener {
 public:
  // Throws PlatformError when the desktop has no way to open the address.
  void Open(const std::string& url) override;
};

}  // namespace dw::app::qt
