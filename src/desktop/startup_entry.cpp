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
  // The user's own place: any user may write it, and the entry is theirs to take off again.
  const StartupEntry entry = OwnEntry(app);
  const std::int32_t status =
      SetRunValue(registry, entry.valueName, entry.command, reg::kHkeyCurrentUser);
  if (status != reg::kSuccess) throw platform::PlatformError(registry.StatusText(status));
}

void RemoveFromStartup(platform::Registry& registry, platform::ApplicationInfo& app) {
  const StartupEntry entry = OwnEntry(app);
  const std::int32_t status = DeleteRunValue(registry, entry.valueName, reg::kHkeyCurrentUser);
  if (!Gone(status) && QueryRegistryValue(registry, reg::kHkeyCurrentUser, kRunKey,
                                          entry.valueName) != reg::kFileNotFound) {
    throw platform::PlatformError(registry.StatusText(status));
  }
  // An older version wrote the machine-wide place; that one is only read, and named when it
  // would still start the program.
  if (QueryRegistryValue(registry, reg::kHkeyLocalMachine, kRunKey, entry.valueName) ==
      reg::kSuccess) {
    throw platform::PlatformError(registry.MachineEntryNote(entry.valueName));
  }
}

}  // namespace dw::desktop
