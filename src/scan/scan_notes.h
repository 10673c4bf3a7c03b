#pragma once

#include <cstddef>
#include <string>

namespace dw::scan {

// Said once after a scan of a drive whose attributes could not be read.
inline constexpr const char* kAttributesUnreadNote =
    "Attributes could not be read on this drive, so only the named threats were checked.";

// Said in the window after a scan that kept copies of what it removed: where they are restored.
inline std::string KeptCopiesNote(std::size_t copies) {
  return (copies == 1 ? std::string("1 copy was kept; restore it")
                      : std::to_string(copies) + " copies were kept; restore them") +
         " from Kept Items in the tray icon's menu or the scan history's menu.";
}

}  // namespace dw::scan
