/*
 * Writes, deletes and looks up single registry values through the platform's registry interface.
 * Each operation on a named key opens it, returns the open status at once if that fails, and
 * otherwise works under a guard that closes the key. Failures of registry calls come back as
 * status codes; only a value that cannot become a REG_DWORD throws. The Run-key helpers are the
 * same operations with the key name filled in.
 */
#include "desktop/reg_stuff.h"

#include <stdexcept>

namespace dw::desktop {

namespace reg = platform::reg;

namespace {

std::string AsText(const RegistryValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return std::to_string(std::get<std::int32_t>(value));
}

// Accepts a number as it is, or text that is a whole decimal number within 32 signed bits. "12ab"
// fails because only 2 of its 4 characters are used, and "4294967295" because it is above
// INT32_MAX.
std::int32_t AsDword(const RegistryValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return *number;
  const auto& text = std::get<std::string>(value);
  std::size_t used = 0;
  long long parsed = 0;
  try {
    parsed = std::stoll(text, &used);
  } catch (const std::logic_error&) {
    throw std::invalid_argument("Type mismatch");
  }
  if (used != text.size() || parsed < INT32_MIN || parsed > INT32_MAX) {
    throw std::invalid_argument("Type mismatch");
  }
  return static_cast<std::int32_t>(parsed);
}

// Closes an opened key however the work on it ends.
struct KeyCloser {
  platform::Registry& registry;
  platform::RegistryKey key;
  ~KeyCloser() { registry.CloseKey(key); }
};

// The bytes of a REG_DWORD as the registry stores them, low byte first: 258 gives 02 01 00 00, and
// -2 gives FE FF FF FF.
std::string LittleEndian(std::int32_t number) {
  const auto bits = static_cast<std::uint32_t>(number);
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
  return bytes;
}

}  // namespace

std::int32_t WriteValueData(platform::Registry& registry, platform::RegistryKey key,
                            const std::string& valueName, std::uint32_t type,
                            const RegistryValue& value) {
  switch (type) {
    case reg::kRegSz:
      return registry.SetValue(key, valueName, reg::kRegSz, AsText(value));
    case reg::kRegDword:
      return registry.SetValue(key, valueName, reg::kRegDword, LittleEndian(AsDword(value)));
    default:
      // Nothing is written for other types, though the result equals success.
      return 0;
  }
}

std::int32_t WriteRegistryValue(platform::Registry& registry, std::uint32_t root,
                                const std::string& keyName, const std::string& valueName,
                                const RegistryValue& value, std::uint32_t type) {
  platform::RegistryKey key = 0;
  const std::int32_t opened = registry.OpenKey(root, keyName, reg::kAccess, key);
  if (opened != reg::kSuccess) return opened;
  // Also closes the key when the conversion in WriteValueData throws.
  const KeyCloser closer{registry, key};
  return WriteValueData(registry, key, valueName, type, value);
}

std::int32_t DeleteRegistryValue(platform::Registry& registry, std::uint32_t root,
                                 const std::string& keyName, const std::string& valueName) {
  platform::RegistryKey key = 0;
  const std::int32_t opened = registry.OpenKey(root, keyName, reg::kAccess, key);
  if (opened != reg::kSuccess) return opened;
  const KeyCloser closer{registry, key};
  return registry.DeleteValue(key, valueName);
}

std::int32_t QueryRegistryValue(platform::Registry& registry, std::uint32_t root,
                                const std::string& keyName, const std::string& valueName) {
  platform::RegistryKey key = 0;
  // Asks for query access only, so the lookup can work on a key the user may read but not change.
  // RemoveFromStartup depends on this after a refused delete.
  const std::int32_t opened = registry.OpenKey(root, keyName, reg::kQueryValue, key);
  if (opened != reg::kSuccess) return opened;
  const KeyCloser closer{registry, key};
  return registry.QueryValue(key, valueName);
}

std::int32_t SetRunValue(platform::Registry& registry, const std::string& valueName,
                         const std::string& command, std::uint32_t root) {
  return WriteRegistryValue(registry, root, kRunKey, valueName, command, reg::kRegSz);
}

std::int32_t DeleteRunValue(platform::Registry& registry, const std::string& valueName,
                            std::uint32_t root) {
  return DeleteRegistryValue(registry, root, kRunKey, valueName);
}

}  // namespace dw::desktop
