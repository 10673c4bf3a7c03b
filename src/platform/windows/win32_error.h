#pragma once

#include <string>

namespace dw::platform::windows {

// The system's own description of a Win32 error code (FormatMessageW), in UTF-8, without the
// trailing line break.
std::string ErrorText(unsigned long code);

// Throws PlatformError with the description of `code`.
[[noreturn]] void ThrowError(unsigned long code);
// Throws PlatformError with the description of GetLastError().
[[noreturn]] void ThrowLastError();

}  // namespace dw::platform::windows
