/*
 * Reads and writes text settings as registry values under the current user's Software key. Both
 * methods build the key's path with KeyPath, open it with just the access they need and hand the
 * handle to OpenKey, which closes it on every way out, exceptions included. Text is UTF-8 for
 * callers and UTF-16 in the registry. A missing key or value reads as the default, while other
 * failures are thrown.
 */
#include "platform/windows/windows_settings_store.h"

#include <windows.h>

#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

namespace {

// "App" and "Main" give "Software\App\Main", relative to HKEY_CURRENT_USER.
std::wstring KeyPath(const std::string& application, const std::string& section) {
  return L"Software\\" + Utf8ToWide(application) + L"\\" + Utf8ToWide(section);
}

// Owns one open key. Copying is deleted because two owners would close the same handle twice.
class OpenKey {
 public:
  explicit OpenKey(HKEY key) : key_(key) {}
  ~OpenKey() { RegCloseKey(key_); }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  HKEY get() const { return key_; }

 private:
  HKEY key_;
};

}  // namespace

std::string WindowsSettingsStore::Read(const std::string& application, const std::string& section,
                                       const std::string& key, const std::string& defaultValue) {
  HKEY raw = nullptr;
  LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, KeyPath(application, section).c_str(), 0,
                                 KEY_QUERY_VALUE, &raw);
  if (status == ERROR_FILE_NOT_FOUND) return defaultValue;
  // Registry calls return their error code directly, so it is passed on instead of asking
  // GetLastError.
  if (status != ERROR_SUCCESS) ThrowError(static_cast<unsigned long>(status));
  OpenKey open(raw);
  const std::wstring name = Utf8ToWide(key);
  DWORD type = 0;
  DWORD size = 0;
  // Without a buffer this call only reports the type and the size in bytes, which the second call
  // needs.
  status = RegQueryValueExW(open.get(), name.c_str(), nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) return defaultValue;
  if (status != ERROR_SUCCESS) ThrowError(static_cast<unsigned long>(status));
  // A value of another type was not written by this program; it reads as absent.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return defaultValue;
  // One character more than reported. "on" stored with its NUL is 6 bytes, so the buffer holds 4
  // characters; the second call sets `bytes` to 6, leaving 3, and the NUL is then dropped.
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  status = RegQueryValueExW(open.get(), name.c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(data.data()), &bytes);
  if (status != ERROR_SUCCESS) ThrowError(static_cast<unsigned long>(status));
  data.resize(bytes / sizeof(wchar_t));
  // The stored length may or may not count the terminating NUL.
  while (!data.empty() && data.back() == L'\0') data.pop_back();
  return WideToUtf8(data);
}

// Creates the key, and parents that are missing, or opens it when it exists; an existing value is
// replaced.
void WindowsSettingsStore::Write(const std::string& application, const std::string& section,
                                 const std::string& key, const std::string& value) {
  HKEY raw = nullptr;
  LSTATUS status =
      RegCreateKeyExW(HKEY_CURRENT_USER, KeyPath(application, section).c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &raw, nullptr);
  if (status != ERROR_SUCCESS) ThrowError(static_cast<unsigned long>(status));
  OpenKey open(raw);
  const std::wstring data = Utf8ToWide(value);
  // The size is in bytes and counts the terminating NUL, as REG_SZ requires: "on" is written as (2
  // + 1) * 2 = 6 bytes.
  status = RegSetValueExW(open.get(), Utf8ToWide(key).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) ThrowError(static_cast<unsigned long>(status));
}

}  // namespace dw::platform::windows
