#pragma once

#include <string>

namespace dw::platform::windows {

// The wide form of a UTF-8 path for the file calls: "/" becomes "\", and an absolute drive path
// ("E:\...") or a UNC path gets the "\\?\" prefix so that paths beyond MAX_PATH work. A bare
// drive root ("E:") and relative paths are left as they are, as the prefix would change their
// meaning.
std::wstring ToWin32Path(const std::string& path);

}  // namespace dw::platform::windows
