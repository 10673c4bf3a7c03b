#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/registry.h"

namespace dw::desktop {

// The key whose values the system starts at logon, under the machine-wide and per-user roots.
inline constexpr const char* kRunKey = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN\\";

// A value of either registry type the program writes.
using RegistryValue = std::variant<std::string, std::int32_t>;

// Writes one value into an open key; the registry call's status, or 0 for a type it does not
// handle. Throws std::invalid_argument when a REG_DWORD value is text that is not a number.
std::int32_t WriteValueData(platform::Registry& registry, platform::RegistryKey key,
                            const std::string& valueName, std::uint32_t type,
                            const RegistryValue& value);

// Opens the key, writes the value, closes the key. Returns the first failing status, else 0.
std::int32_t WriteRegistryValue(platform::Registry& registry, std::uint32_t root,
                                const std::string& keyName, const std::string& valueName,
                                const RegistryValue& value, std::uint32_t type);

// Opens the key, deletes the value, closes the key. Returns the first failing status, else 0.
std::int32_t DeleteRegistryValue(platform::Registry& registry, std::uint32_t root,
                                 const std::string& keyName, const std::string& valueName);

// Whether the value is present: 0 when it is, 2 when it (or its key) is not, else the failure.
std::int32_t QueryRegistryValue(platform::Registry& registry, std::uint32_t root,
                                const std::string& keyName, const std::string& valueName);

// The Run entry named `valueName` holding `command`, under `root`.
std::int32_t SetRunValue(platform::Registry& registry, const std::string& valueName,
                         const std::string& command,
                         std::uint32_t root = platform::reg::kHkeyLocalMachine);
std::int32_t DeleteRunValue(platform::Registry& registry, const std::string& valueName,
                            std::uint32_t root = platform::reg::kHkeyLocalMachine);

}  // namespace dw::desktop
