#pragma once

#include <cstdint>
#include <string>

namespace dw::platform {

// The four registry calls the start-at-logon entry needs, with Win32's numbers. Each returns the
// call's status (0 is success). On Linux the Run keys map to XDG autostart folders.
namespace reg {
inline constexpr std::uint32_t kHkeyCurrentUser = 0x80000001u;
inline constexpr std::uint32_t kHkeyLocalMachine = 0x80000002u;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kAccess = 63;  // query, set, create sub key, enumerate, notify, link
inline constexpr std::uint32_t kQueryValue = 1;
inline constexpr std::int32_t kSuccess = 0;
inline constexpr std::int32_t kFileNotFound = 2;
inline constexpr std::int32_t kAccessDenied = 5;
inline constexpr std::int32_t kNotImplemented = 120;
}  // namespace reg

using RegistryKey = std::uintptr_t;  // 0 when no key is open

class Registry {
 public:
  virtual ~Registry() = default;
  virtual std::int32_t OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t access,
                               RegistryKey& key) = 0;
  // REG_SZ data is UTF-8 text (the backend converts it and adds the terminating NUL);
  // REG_DWORD data is the value's 4 bytes, little-endian.
  virtual std::int32_t SetValue(RegistryKey key, const std::string& valueName, std::uint32_t type,
                                const std::string& data) = 0;
  virtual std::int32_t DeleteValue(RegistryKey key, const std::string& valueName) = 0;
  virtual std::int32_t CloseKey(RegistryKey key) = 0;

  // Whether a value exists, to tell a removal that failed from one that had nothing to remove.
  // Returns 0 when the value is there, 2 when it is not.
  virtual std::int32_t QueryValue(RegistryKey key, const std::string& valueName) {
    (void)key;
    (void)valueName;
    return reg::kNotImplemented;
  }
  // What a person is told about an entry named `valueName` that starts the program for every
  // user from the machine-wide place, which this program reads and never changes.
  virtual std::string MachineEntryNote(const std::string& valueName) {
    return "The value \"" + valueName +
           "\" under HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run "
           "starts the program at every user's logon. That key belongs to the system and this "
           "program only reads it; an administrator can remove the value there.";
  }
  // The platform's description of a status these calls returned.
  virtual std::string StatusText(std::int32_t status) {
    return "Registry call failed with status " + std::to_string(status) + ".";
  }
};

}  // namespace dw::platform
