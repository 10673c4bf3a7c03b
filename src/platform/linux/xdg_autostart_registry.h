#pragma once

#include <map>
#include <string>

#include "platform/registry.h"

namespace dw::platform::linux_backend {

// The Run keys as XDG autostart folders: the machine-wide key is the first folder of
// $XDG_CONFIG_DIRS (default /etc/xdg) + "/autostart", the per-user key $XDG_CONFIG_HOME
// (default ~/.config) + "/autostart". The machine-wide folder belongs to the system's
// administration and is only read, even by root: an entry there would start the program for
// every user, from wherever it was started. A value is the desktop entry "<value name>.desktop";
// its data, a command line, becomes the entry's Exec, quoted as desktop entries require.
// Statuses use the Windows numbers; StatusText gives the system's description.
class XdgAutostartRegistry : public Registry {
 public:
  XdgAutostartRegistry();  // folders from the environment
  XdgAutostartRegistry(std::string machineFolder, std::string userFolder);

  std::int32_t OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t access,
                       RegistryKey& key) override;
  std::int32_t SetValue(RegistryKey key, const std::string& valueName, std::uint32_t type,
                        const std::string& data) override;
  std::int32_t DeleteValue(RegistryKey key, const std::string& valueName) override;
  std::int32_t CloseKey(RegistryKey key) override;
  std::int32_t QueryValue(RegistryKey key, const std::string& valueName) override;
  std::string StatusText(std::int32_t status) override;
  std::string MachineEntryNote(const std::string& valueName) override;

  const std::string& UserFolder() const { return user_; }

 private:
  std::string machine_;
  std::string user_;
  std::map<RegistryKey, std::string> open_;  // key -> folder
  RegistryKey next_ = 1;
};

// The Exec value of a desktop entry that runs `commandLine` (a program path, possibly in double
// quotes, with no arguments).
std::string DesktopExec(const std::string& commandLine);

}  // namespace dw::platform::linux_backend
