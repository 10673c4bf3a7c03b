#pragma once

#include <string>

namespace dw::platform::windows {

// Names as the drive stores them, carried as UTF-8. A Windows name may hold a lone UTF-16
// surrogate, which UTF-8 has no spelling for; it is written as the three bytes UTF-8 would use
// for that code unit (the "WTF-8" form), so every listed name leads back to its own entry and to
// no other. Names that are valid UTF-16 come out as plain UTF-8.
std::string EntryNameToUtf8(const std::wstring& name);
// The reverse; throws PlatformError on bytes that no name could have produced.
std::wstring EntryNameToWide(const std::string& name);

// False for names that would not lead to the entry itself when joined to its folder with "\":
// empty, ".", "..", or holding "\", "/" or ":" (Wine lists host names with such characters).
bool IsReachableName(const std::wstring& name);

}  // namespace dw::platform::windows
