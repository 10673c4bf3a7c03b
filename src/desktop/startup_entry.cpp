/*
 * Registers the running program to start at logon, or takes that registration away. The entry is
 * derived from the program's own path each time, so adding and removing agree on its name as long
 * as the file keeps its name. Adding stops at the first root that accepts the entry; removing must
 * visit both, because an earlier add may have used either.
 */
#include "desktop/startup_entry.h"

#include "desktop/reg_stuff.h"
#include "platform/platform_error.h"

namespace dw::desktop {

namespace reg = platform::reg;

// For C:\My Tools\dw.exe the name is dw.exe and the command is the whole path in quotes;
// C:\Tools\dw.exe has no blanks and stays unquoted. A path without a slash is its own name.
StartupEntry StartupEntryFor(const std::string& programFile) {
  const auto slash = programFile.find_last_of("\\/");
  StartupEntry entry;
  entry.valueName = slash == std::string::npos ? programFile : programFile.substr(slash + 1);
  entry.command = programFile.find_first_of(" \t") == std::string::npos ? programFile
                                                                        : "\"" + programFile + "\"";
  return entry;
}

namespace {

StartupEntry OwnEntry(platform::ApplicationInfo& app) {
  const std::string programFile = app.ProgramFile();
  if (programFile.empty()) {
    throw platform::PlatformError("The program's own file could not be found.");
  }
  return StartupEntryFor(programFile);
}

bool Gone(std::int32_t status) {
  return status == reg::kSuccess || status == reg::kFileNotFound;
}

}  // namespace

void AddToStartup(platform::Registry& registry, platform::ApplicationInfo& app) {
  const StartupEntry entry = OwnEntry(app);
  if (SetRunValue(registry, entry.valueName, entry.command, reg::kHkeyLocalMachine) ==
      reg::kSuccess) {
    return;
  }
  // Any failure of the machine-wide write leads here, not just denied access. If this write fails
  // too, its status is the one reported.
  const std::int32_t status =
      SetRunValue(registry, entry.valueName, entry.command, reg::kHkeyCurrentUser);
  if (status != reg::kSuccess) throw platform::PlatformError(registry.StatusText(status));
}

void RemoveFromStartup(platform::Registry& registry, platform::ApplicationInfo& app) {
  const StartupEntry entry = OwnEntry(app);
  std::int32_t failure = reg::kSuccess;
  for (const std::uint32_t root : {reg::kHkeyLocalMachine, reg::kHkeyCurrentUser}) {
    const std::int32_t status = DeleteRunValue(registry, entry.valueName, root);
    if (Gone(status)) continue;
    // A place this user may not change still counts as clean when the entry is not there.
    if (QueryRegistryValue(registry, root, kRunKey, entry.valueName) == reg::kFileNotFound) {
      continue;
    }
    // The first failure is kept and thrown after the loop, so trouble under one root does not stop
    // the removal under the other.
    if (failure == reg::kSuccess) failure = status;
  }
  if (failure != reg::kSuccess) throw platform::PlatformError(registry.StatusText(failure));
}

}  // namespace dw::desktop
