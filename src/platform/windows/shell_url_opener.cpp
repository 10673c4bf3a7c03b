#include "platform/windows/shell_url_opener.h"

#include <windows.h>
// shellapi.h needs the types of windows.h first.
#include <shellapi.h>

#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

void ShellUrlOpener::Open(const std::string& url) {
  const std::wstring wide = Utf8ToWide(url);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // Values up to 32 are failures; most are also Win32 error codes.
  if (result <= 32)
    ThrowError(result == 0 ? ERROR_OUTOFMEMORY : static_cast<unsigned long>(result));
}

}  // namespace dw::platform::windows
