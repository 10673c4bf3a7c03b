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

// Adds the entry to the current user's Run key. Throws PlatformError when it cannot.
void AddToStartup(platform::Registry& registry, platform::ApplicationInfo& app);

// Removes the user's entry. Throws PlatformError when it stays behind, or when an entry in the
// machine-wide place (only ever read) would still start the program, naming that place.
void RemoveFromStartup(platform::Registry& registry, platform::ApplicationInfo& app);

}  // namespace dw::desktop
