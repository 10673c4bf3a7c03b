/*
 * Turns Win32 error codes into PlatformError exceptions whose message is the system's text for the
 * code.
 */
#include "platform/windows/win32_error.h"

#include <windows.h>

#include <cstdio>

#include "platform/platform_error.h"

namespace dw::platform::windows {

namespace {

// Kept apart from text_encoding so that a failed conversion cannot recurse into itself.
std::string Narrow(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::string ErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buffer`, which
  // is why the address of the pointer is passed and LocalFree follows. IGNORE_INSERTS keeps
  // placeholders such as %1 as they are, since no arguments are given.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer != nullptr) text = Narrow(buffer, static_cast<int>(length));
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  // Reached when the system has no text for the code or Narrow could not convert it.
  if (text.empty()) {
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "Error %lu", code);
    text = fallback;
  }
  return text;
}

void ThrowError(unsigned long code) {
  throw PlatformError(ErrorText(code));
}

// Call straight after the failing call, as another Win32 call in between may replace the code.
void ThrowLastError() {
  ThrowError(GetLastError());
}

}  // namespace dw::platform::windows
