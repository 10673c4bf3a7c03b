#pragma once

#include "platform/settings_store.h"

namespace dw::platform::windows {

// Settings in the user's own part of the registry:
// HKEY_CURRENT_USER\Software\<application>\<section>, one REG_SZ value per key.
class WindowsSettingsStore : public SettingsStore {
 public:
  std::string Read(const std::string& application, const std::string& section,
                   const std::string& key, const std::string& defaultValue) override;
  void Write(const std::string& application, const std::string& section, const std::string& key,
             const std::string& value) override;
};

}  // namespace dw::platform::windows
