#pragma once

#include <string_view>

namespace dw::scan {

// True for root entries that Windows, macOS or Linux desktops make and hide themselves (any
// case): System Volume Information, $RECYCLE.BIN, the XP-era RECYCLER and RECYCLED, chkdsk's
// FOUND.000 and the like, desktop.ini, Thumbs.db, .Trashes, .fseventsd, .Spotlight-V100,
// .DS_Store, AppleDouble "._" files and .Trash-1000 and the like. They are never offered to be
// made visible.
bool IsSystemMadeName(std::string_view name);

// True for the root folders among those: they are the system's whatever they hold, and never go
// whole or lose their attributes.
bool IsSystemFolderName(std::string_view name);

// True for the files the system itself writes inside its folders and beside the owner's files
// (any case): desktop.ini, Thumbs.db, the recycle bins' INFO2, the indexer's IndexerVolumeGuid
// and WPSettings.dat, chkdsk's FILE0000.CHK and the like.
bool IsSystemMadeFileName(std::string_view name);

}  // namespace dw::scan
