#pragma once

#include "scan/texts/product.h"

namespace dw::drives {

// Where the options and the remembered drive live in the settings store.
inline constexpr const char* kSettingsApplication = "Quillane";
inline constexpr const char* kSettingsSection = kProductTitle;

inline constexpr const char* kKeyInserted = "Inserted";
inline constexpr const char* kKeyWindowsStartup = "Windows Startup";
inline constexpr const char* kKeyMinimized = "Minimized";
inline constexpr const char* kKeyFlashDrive = "FlashDrive";

inline constexpr const char* kOn = "On";
inline constexpr const char* kOff = "Off";

inline const char* OnOff(bool on) {
  return on ? kOn : kOff;
}

}  // namespace dw::drives
