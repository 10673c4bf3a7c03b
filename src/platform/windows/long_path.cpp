/*
 * Turns a path into the form the wide file calls take by testing its shape alone, without asking
 * the file system; the order of the tests decides the result.
 */
#include "platform/windows/long_path.h"

#include <algorithm>

#include "platform/windows/text_encoding.h"

namespace dw::platform::windows {

namespace {

bool IsLetter(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool HasDotComponent(const std::wstring& path) {
  std::size_t start = 0;
  // Whole components are compared, so "a..b" does not count while "E:\a\.." does.
  while (start <= path.size()) {
    std::size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring part = path.substr(start, end - start);
    if (part == L"." || part == L"..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::wstring ToWin32Path(const std::string& path) {
  std::wstring wide = Utf8ToWide(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  // Has to come before the UNC test, which would turn "\\?\E:\a" into "\\?\UNC\?\E:\a".
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  // The prefix turns off the normalisation of "." and "..", so such paths go without it.
  if (HasDotComponent(wide)) return wide;
  if (wide.size() >= 3 && IsLetter(wide[0]) && wide[1] == L':' && wide[2] == L'\\') {
    return L"\\\\?\\" + wide;
  }
  if (wide.size() > 2 && wide[0] == L'\\' && wide[1] == L'\\') {
    // "\\host\share" becomes "\\?\UNC\host\share".
    return L"\\\\?\\UNC\\" + wide.substr(2);
  }
  return wide;
}

}  // namespace dw::platform::windows
