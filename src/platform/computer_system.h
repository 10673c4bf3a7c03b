#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dw::platform {

// One value of a registry key, as the computer check reads and restores it. `root` is one of
// the reg:: root numbers; text values (REG_SZ, REG_EXPAND_SZ) hold UTF-8 text without the
// terminating NUL, other types their bytes.
struct StartupValue {
  std::uint32_t root = 0;
  std::string key;   // "Software\\Microsoft\\Windows\\CurrentVersion\\Run"
  std::string name;  // the value's name; empty for the key's default value
  std::uint32_t type = 0;
  std::string data;
};

// A key's values and whether this user may change them.
struct KeyValues {
  bool present = false;    // the key exists
  bool mayChange = false;  // it opens for setting and deleting values
  std::vector<StartupValue> values;
};

// A program running now.
struct RunningProgram {
  std::uint32_t id = 0;
  std::string program;      // the full path of its program file; empty when it cannot be read
  std::string commandLine;  // as it was started; empty when it cannot be read
  bool mayEnd = false;      // it opens for ending
  // When it started, in the system's own units: with the id, it tells this process from a
  // later one that was given the same id.
  std::uint64_t startTime = 0;
};

// Where things are on this computer, all full paths.
struct ComputerFolders {
  std::string windows;                    // %SystemRoot%
  std::vector<std::string> programFiles;  // Program Files and its 32-bit sibling
  // The places every user may write, each with the name people know it by ("%APPDATA%").
  std::vector<std::pair<std::string, std::string>> writable;
  std::string userStartup;                  // the user's Startup folder
  std::string commonStartup;                // all users' Startup folder
  std::string tasks;                        // the scheduled tasks' definitions
  std::vector<std::string> removableRoots;  // "E:\\"
};

// What the computer check needs from Windows. Paths are UTF-8 full paths. Every failure throws
// PlatformError with the platform's description, but the reading calls, which give what they
// could read.
class ComputerSystem {
 public:
  virtual ~ComputerSystem() = default;
  virtual ComputerFolders Folders() = 0;
  // The values of `key` under `root` (64-bit view where there is one).
  virtual KeyValues Values(std::uint32_t root, const std::string& key) = 0;
  // %NAME% parts replaced by the environment's values.
  virtual std::string Expand(const std::string& text) = 0;
  // The files of a folder (no folders), full paths; and, when `folders`, those of the folders
  // in it as well, to the end. None when the folder is not there; nothing at all when it is
  // there but this user may not list it.
  virtual std::optional<std::vector<std::string>> Files(const std::string& folder,
                                                        bool folders) = 0;
  // A file's bytes, at most `limit` of them; nothing when it cannot be read or is larger.
  virtual std::optional<std::string> ReadFile(const std::string& path, std::size_t limit) = 0;
  // Lower-case hex SHA-256 of a file's bytes; nothing when it cannot be read.
  virtual std::optional<std::string> Sha256Of(const std::string& path) = 0;
  // Whether this user may delete the file.
  virtual bool MayDelete(const std::string& path) = 0;
  virtual std::vector<RunningProgram> Programs() = 0;

  // Changes; each throws PlatformError when it cannot be done.
  virtual void SetValue(const StartupValue& value) = 0;
  virtual void DeleteValue(const StartupValue& value) = 0;
  // The value as it is now; nothing when it is not there.
  virtual std::optional<StartupValue> Value(std::uint32_t root, const std::string& key,
                                            const std::string& name) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
  // A new file; fails when the path exists.
  virtual void WriteFile(const std::string& path, const std::string& bytes) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // Ends the program and waits until it has ended. Refused, with nothing ended, when the
  // process of that id is no longer the one given (another start time or program).
  virtual void EndProgram(const RunningProgram& program) = 0;
};

}  // namespace dw::platform
