#pragma once

#include <string>

#include "platform/settings_store.h"

namespace dw::platform::linux_backend {

// Settings in an INI file per application and section in the user's configuration folder:
// <folder>/<application>/<section>.ini, e.g. ~/.config/Quillane/Corvantis Drive Warden Kit.ini.
class QtSettingsStore : public SettingsStore {
 public:
  // `configFolder` empty: the user's configuration folder ($XDG_CONFIG_HOME or ~/.config).
  explicit QtSettingsStore(std::string configFolder = {});

  std::string Read(const std::string& application, const std::string& section,
                   const std::string& key, const std::string& defaultValue) override;
  // Throws PlatformError when the file cannot be written.
  void Write(const std::string& application, const std::string& section, const std::string& key,
             const std::string& value) override;

  std::string FileOf(const std::string& application, const std::string& section) const;

 private:
  std::string folder_;
};

}  // namespace dw::platform::linux_backend
