#pragma once

namespace dw {

// The product title: idle caption, settings section, tray tip and balloon title.
inline constexpr const char* kProductTitle = "Corvantis Drive Warden Kit";

}  // namespace dw
