/*
 * Passes registry calls on to the narrow Win32 functions, converting names from UTF-8 and keys
 * between number and handle. OpenKey gives the key that the value calls take, and CloseKey ends
 * it. Each call hands back the Win32 status as it came, which StatusText turns into words.
 */
#include "platform/windows/windows_registry.h"

#include <windows.h>

#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::platform::windows {

namespace {

// The predefined root keys are 32-bit values that Win32 sign-extends into a handle.
HKEY ToHkey(RegistryKey key) {
  // In a 64-bit process 0x80000002 becomes 0xFFFFFFFF80000002, the form Win32 gives its predefined
  // keys. Other values are cast unchanged.
  if (key <= 0xFFFFFFFFu && (key & 0x80000000u) != 0) {
    return reinterpret_cast<HKEY>(
        static_cast<ULONG_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(key))));
  }
  return reinterpret_cast<HKEY>(key);
}

}  // namespace

std::int32_t WindowsRegistry::OpenKey(std::uint32_t root, const std::string& keyName,
                                      std::uint32_t access, RegistryKey& key) {
  HKEY opened = nullptr;
  const LSTATUS status =
      RegOpenKeyExA(ToHkey(root), Utf8ToCodePage(keyName).c_str(), 0, access, &opened);
  // A failed open leaves 0 in `key`, not what the caller had there before.
  key = status == ERROR_SUCCESS ? reinterpret_cast<RegistryKey>(opened) : 0;
  return static_cast<std::int32_t>(status);
}

std::int32_t WindowsRegistry::SetValue(RegistryKey key, const std::string& valueName,
                                       std::uint32_t type, const std::string& data) {
  const std::string name = Utf8ToCodePage(valueName);
  // Only REG_SZ is converted and terminated: "ab" is stored as 3 bytes. Data of every other type
  // goes through byte for byte.
  std::string bytes = type == REG_SZ ? Utf8ToCodePage(data) : data;
  // A text value carries its terminating NUL in its length.
  if (type == REG_SZ) bytes.push_back('\0');
  return static_cast<std::int32_t>(RegSetValueExA(ToHkey(key), name.c_str(), 0, type,
                                                  reinterpret_cast<const BYTE*>(bytes.data()),
                                                  static_cast<DWORD>(bytes.size())));
}

std::int32_t WindowsRegistry::DeleteValue(RegistryKey key, const std::string& valueName) {
  return static_cast<std::int32_t>(RegDeleteValueA(ToHkey(key), Utf8ToCodePage(valueName).c_str()));
}

std::int32_t WindowsRegistry::CloseKey(RegistryKey key) {
  return static_cast<std::int32_t>(RegCloseKey(ToHkey(key)));
}

std::int32_t WindowsRegistry::QueryValue(RegistryKey key, const std::string& valueName) {
  // Only presence matters: no data is fetched.
  return static_cast<std::int32_t>(RegQueryValueExA(ToHkey(key), Utf8ToCodePage(valueName).c_str(),
                                                    nullptr, nullptr, nullptr, nullptr));
}

// Registry functions return their error code instead of setting the last error, so the text is
// looked up from the status itself.
std::string WindowsRegistry::StatusText(std::int32_t status) {
  return ErrorText(static_cast<unsigned long>(status));
}

}  // namespace dw::platform::windows
