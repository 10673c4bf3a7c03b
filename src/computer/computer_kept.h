#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "keep/kept_items.h"
#include "platform/computer_system.h"
#include "platform/host_files.h"
#include "platform/sha256.h"

namespace dw::computer {

// The place the computer's kept items take inside the store of kept items: a folder whose name
// is no drive entry's id, so the drive store's list passes it by.
inline constexpr const char* kComputerKeptFolder = "computer";
// The ids of the computer's kept items start so, which no drive entry's id does.
inline constexpr char kComputerIdMark = 'c';

// What the check removed from this computer, kept so that it can be put back: a registry value
// with its key, name, type and data, or a file's bytes (a Startup shortcut, a task definition,
// a worm's program or file). Each item is a folder holding "record.json" and, for a file,
// "content" (scrambled as the drive store scrambles). An item is written under a name starting
// with "." and renamed to its id only when complete. Every failure throws PlatformError.
class ComputerKept {
 public:
  ComputerKept(platform::HostFiles& files, platform::Sha256& sha256, std::string storeFolder,
               std::function<std::int64_t()> now = {});

  // A value as it is before its removal or change; `part`, for an addition taken out of a
  // Winlogon value, is what was taken. Returns the item's id.
  std::string KeepValue(const platform::StartupValue& value, const std::string& part,
                        const std::string& shown);
  // A file's bytes before its deletion. Returns the item's id.
  std::string KeepFile(const std::string& path, const std::string& bytes, scan::KeptKind kind);
  // Deletes an item for good (also the one a failed removal needs no more).
  void Forget(const std::string& id);

  // Newest first.
  std::vector<keep::KeptItem> List();
  // Puts the item back where it was: a value into its key (refused when the name is taken; an
  // addition back into its value, refused when that value changed since), a file to its path,
  // or into `folder` under its own name. A file's bytes are checked against their hash first.
  keep::RestoreOutcome Restore(const std::string& id, const std::optional<std::string>& folder,
                               platform::ComputerSystem& system);

 private:
  std::string Folder() const;
  std::string NewId();
  std::string Write(const std::string& recordJson, const std::string* bytes);

  platform::HostFiles& files_;
  platform::Sha256& sha256_;
  std::string storeFolder_;
  std::function<std::int64_t()> now_;
};

}  // namespace dw::computer
