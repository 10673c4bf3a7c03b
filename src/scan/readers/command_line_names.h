#pragma once

#include <string_view>
#include <vector>

namespace dw::scan {

// The names along a path below a drive's root, as views into `path`: "E:\rootdir\x.vbs",
// "\rootdir\x.vbs" and "rootdir\x.vbs" all give {"rootdir", "x.vbs"}; "." parts are skipped
// and ".." steps back. Empty when the path cannot lie on the drive the shortcut sits on as
// written: a network or device path, an environment variable, a URL, ".." above the root.
// Any drive letter is accepted: a worm writes the letter the stick had on the PC it spread from.
std::vector<std::string_view> PartsBelowRoot(std::string_view path);

}  // namespace dw::scan
