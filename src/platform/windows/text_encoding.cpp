/*
 * Converts text between code pages with UTF-16 as the middle step. Two private helpers do the
 * work, each calling the system once for the length and once to fill a string of that size; the
 * public conversions only pick the code pages. A failed conversion throws PlatformError.
 */
#include "platform/windows/text_encoding.h"

#include <windows.h>

#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

namespace {

std::wstring ToWide(const std::string& bytes, UINT codePage) {
  // The system call rejects a length of 0, so empty text returns before it.
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) ThrowLastError();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length) <= 0) {
    ThrowLastError();
  }
  return wide;
}

std::string FromWide(const std::wstring& wide, UINT codePage) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  // With no flags and no default character given, characters the code page lacks are replaced
  // without an error.
  const int length =
      WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) ThrowLastError();
  std::string bytes(static_cast<std::size_t>(length), '\0');
  if (WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), length, nullptr, nullptr) <=
      0) {
    ThrowLastError();
  }
  return bytes;
}

}  // namespace

std::wstring Utf8ToWide(const std::string& text) {
  return ToWide(text, CP_UTF8);
}

std::string WideToUtf8(const std::wstring& text) {
  return FromWide(text, CP_UTF8);
}

std::string Utf8ToCodePage(const std::string& text, unsigned codePage) {
  return FromWide(ToWide(text, CP_UTF8), codePage);
}

std::string CodePageToUtf8(const std::string& bytes, unsigned codePage) {
  return FromWide(ToWide(bytes, codePage), CP_UTF8);
}

unsigned SystemAnsiCodePage() {
  DWORD codePage = 0;
  // The number is written into the DWORD through a text pointer, so the size is given in WCHARs: 4
  // / 2 = 2.
  if (GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT,
                      LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                      reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(WCHAR)) == 0 ||
      codePage == 0) {
    return CP_ACP;
  }
  return codePage;
}

}  // namespace dw::platform::windows
