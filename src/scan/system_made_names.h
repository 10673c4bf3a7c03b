#pragma once

#include <string_view>

namespace dw::scan {

// True for root entries that Windows, macOS or Linux desktops make and hide themselves (any
// case): System Volume Information, $RECYCLE.BIN, the XP-era RECYCLER and RECYCLED, chkdsk's
// FOUND.000 and the like, desktop.ini, Thumbs.db, .Trashes, .fseventsd, .Spotlight-V100,
// .DS_Store, AppleDouble "._" files and .Trash-1000 and the like. They are never offered to be
// made visible.
bool IsSystemMadeName(std::string_view name);

}  // namespace dw::scan
