#pragma once

#include "platform/registry.h"

namespace dw::platform::windows {

// The narrow registry calls, texts converted from UTF-8 to the ANSI code page. Statuses are
// returned, never thrown: callers decide what a failed call means.
class WindowsRegistry : public Registry {
 public:
  std::int32_t OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t access,
                       RegistryKey& key) override;
  std::int32_t SetValue(RegistryKey key, const std::string& valueName, std::uint32_t type,
                        const std::string& data) override;
  std::int32_t DeleteValue(RegistryKey key, const std::string& valueName) override;
  std::int32_t CloseKey(RegistryKey key) override;
  std::int32_t QueryValue(RegistryKey key, const std::string& valueName) override;
  std::string StatusText(std::int32_t status) override;
};

}  // namespace dw::platform::windows
