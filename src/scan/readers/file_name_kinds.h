#pragma once

#include <string_view>

namespace dw::scan {

// True when Windows runs or loads a file of this name's extension (any case): programs,
// libraries, installers, batch files, scripts, shortcuts.
bool HasProgramExtension(std::string_view name);

// True when the extension (any case) is one of the common kinds of an owner's data: documents,
// pictures, sound, video, archives. A name without an extension, or with one worms choose to
// pass unnoticed (".chK", ".FAT32", ".usb", ".bin", ".db"), is not.
bool HasDataExtension(std::string_view name);

}  // namespace dw::scan
