#pragma once

#include <string>

#include "platform/application_info.h"
#include "platform/registry.h"

namespace dw::desktop {

// The start-at-logon entry of the running program: named after its own file and holding the
// command that starts it.
struct StartupEntry {
  std::string valueName;
  std::string command;
};

// The entry for the program file at `programFile` (a Windows or a POSIX path). The command is
// quoted when the path has blanks, so the system cannot start a shorter path's program instead.
StartupEntry StartupEntryFor(const std::string& programFile);

// Adds the entry machine-wide, or for the current user when the machine-wide place cannot be
// written. Throws PlatformError when neither can.
void AddToStartup(platform::Registry& registry, platform::ApplicationInfo& app);

// Removes the entry from both places. Throws PlatformError when an entry stays behind.
void RemoveFromStartup(platform::Registry& registry, platform::ApplicationInfo& app);

}  // namespace dw::desktop
