/*
 * Keeps a whole Windows computer in two maps, registry values by folded key name and files by
 * folded path, so the check can run on any system. Tests fill it through PutValue, PutFile and the
 * public members, and the code under test then reads and changes it through the ComputerSystem
 * methods. The read-only sets shape only what Values and MayDelete answer; the changing methods do
 * not consult them, so honouring them is up to the caller. Changes that succeed are added to
 * `log`, and a refused one throws before anything is altered.
 */
#include "memory_computer.h"

#include <algorithm>

#include "computer/computer_paths.h"
#include "computer/computer_picture.h"
#include "keep/store_layout.h"
#include "platform/linux/linux_sha256.h"
#include "platform/platform_error.h"

namespace dw::testing {

using computer::FoldedPath;

// Tests use this for the payload hashes and Sha256Of for the files, so both sides are written
// alike and can be compared as text.
std::string Sha256Hex(const std::string& bytes) {
  platform::linux_backend::LinuxSha256 sha;
  sha.Update(bytes.data(), bytes.size());
  return keep::HexDigest(sha.Finish());
}

MemoryComputer::MemoryComputer() {
  folders.windows = "C:\\Windows";
  folders.programFiles = {"C:\\Program Files", "C:\\Program Files (x86)"};
  // These folders lie inside one another: Temp is in Local, and both are in the user's profile, so
  // one path can fit several of them.
  folders.writable = {{"%APPDATA%", "C:\\Users\\ann\\AppData\\Roaming"},
                      {"%LOCALAPPDATA%", "C:\\Users\\ann\\AppData\\Local"},
                      {"%TEMP%", "C:\\Users\\ann\\AppData\\Local\\Temp"},
                      {"%PUBLIC%", "C:\\Users\\Public"},
                      {"%ProgramData%", "C:\\ProgramData"},
                      {"the user's profile", "C:\\Users\\ann"}};
  folders.userStartup =
      "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
  folders.commonStartup = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp";
  folders.tasks = "C:\\Windows\\System32\\Tasks";
  folders.removableRoots = {"E:\\"};
  // The names are in lower case because Expand folds a name before it looks it up.
  environment = {{"appdata", "C:\\Users\\ann\\AppData\\Roaming"},
                 {"systemroot", "C:\\Windows"},
                 {"windir", "C:\\Windows"}};
}

// The root is part of the name, so the Run key of HKCU and that of HKLM stay apart:
// "hkcu\software\..." and "hklm\software\...".
std::string MemoryComputer::KeyName(std::uint32_t root, const std::string& key) {
  return FoldedPath(computer::RootName(root) + "\\" + key);
}

// Goes through SetValue, then empties the whole log so that setting up does not count as a change.
// Called after the code under test, it would wipe that record too.
void MemoryComputer::PutValue(std::uint32_t root, const std::string& key, const std::string& name,
                              const std::string& data, std::uint32_t type) {
  // StartupValue takes the type before the data, the other way round from the parameters here.
  SetValue({root, key, name, type, data});
  log.clear();
}

// Replaces a file already there and logs nothing. The path is kept as given beside its folded
// form, so that Files can return the spelling the test used.
void MemoryComputer::PutFile(const std::string& path, const std::string& bytes) {
  files_[FoldedPath(path)] = {path, bytes};
}

bool MemoryComputer::HasFile(const std::string& path) const {
  return files_.count(FoldedPath(path)) != 0;
}

std::optional<std::string> MemoryComputer::FileBytes(const std::string& path) const {
  const auto found = files_.find(FoldedPath(path));
  if (found == files_.end()) return std::nullopt;
  return found->second.second;
}

// The key is found in any letter case, but the value's name must match exactly.
bool MemoryComputer::HasValue(std::uint32_t root, const std::string& key,
                              const std::string& name) const {
  const auto found = keys_.find(KeyName(root, key));
  if (found == keys_.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [&](const platform::StartupValue& v) { return v.name == name; });
}

platform::KeyValues MemoryComputer::Values(std::uint32_t root, const std::string& key) {
  platform::KeyValues values;
  const auto found = keys_.find(KeyName(root, key));
  // An unknown key returns here with `present` not set, which tells it from a key that is there
  // but holds no values.
  if (found == keys_.end()) return values;
  values.present = true;
  values.mayChange = readOnlyKeys.count(KeyName(root, key)) == 0;
  values.values = found->second;
  return values;
}

// Replaces each %name% the environment knows and copies all else as it stands. Text put in is not
// expanded again.
std::string MemoryComputer::Expand(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
    if (close != std::string::npos) {
      const auto value = environment.find(FoldedPath(text.substr(i + 1, close - i - 1)));
      if (value != environment.end()) {
        out += value->second;
        i = close + 1;
        continue;
      }
    }
    // Only one character is copied, so the closing "%" of an unknown name can still open the next
    // one: "%x%windir%" becomes "%xC:\Windows".
    out += text[i++];
  }
  return out;
}

std::optional<std::vector<std::string>> MemoryComputer::Files(const std::string& folder,
                                                              bool deep) {
  // No list at all means the folder may not be read, while an empty list means it holds no files.
  if (unlistable.count(FoldedPath(folder)) != 0) return std::nullopt;
  std::vector<std::string> found;
  // The backslash at the end keeps a neighbour such as "c:\ab" from passing as part of "c:\a".
  const std::string place = FoldedPath(folder) + "\\";
  for (const auto& [folded, file] : files_) {
    if (!folded.starts_with(place)) continue;
    // Another backslash after the folder's own means the file lies in a subfolder, which only a
    // deep listing takes in.
    if (!deep && folded.find('\\', place.size()) != std::string::npos) continue;
    found.push_back(file.first);
  }
  return found;
}

std::optional<std::string> MemoryComputer::ReadFile(const std::string& path, std::size_t limit) {
  const std::optional<std::string> bytes = FileBytes(path);
  // A file over the limit is not cut short but gives nothing, just as a missing one does; one of
  // exactly `limit` bytes is read.
  if (!bytes || bytes->size() > limit) return std::nullopt;
  return bytes;
}

std::optional<std::string> MemoryComputer::Sha256Of(const std::string& path) {
  const std::optional<std::string> bytes = FileBytes(path);
  if (!bytes) return std::nullopt;
  return Sha256Hex(*bytes);
}

bool MemoryComputer::MayDelete(const std::string& path) {
  return readOnlyFiles.count(FoldedPath(path)) == 0;
}

void MemoryComputer::SetValue(const platform::StartupValue& value) {
  std::vector<platform::StartupValue>& values = keys_[KeyName(value.root, value.key)];
  log.push_back("set " + computer::RootName(value.root) + "\\" + value.key + "\\" + value.name);
  for (platform::StartupValue& v : values) {
    if (v.name == value.name) {
      // Type and data are replaced together and the value keeps its place, so a name never stands
      // twice in a key.
      v = value;
      return;
    }
  }
  values.push_back(value);
}

void MemoryComputer::DeleteValue(const platform::StartupValue& value) {
  std::vector<platform::StartupValue>& values = keys_[KeyName(value.root, value.key)];
  const auto it = std::find_if(values.begin(), values.end(), [&](const platform::StartupValue& v) {
    return v.name == value.name;
  });
  // Thrown before the log is written, so the log holds only deletions that took place.
  if (it == values.end()) throw platform::PlatformError("The value is not there.");
  values.erase(it);
  log.push_back("delete " + computer::RootName(value.root) + "\\" + value.key + "\\" + value.name);
}

std::optional<platform::StartupValue> MemoryComputer::Value(std::uint32_t root,
                                                            const std::string& key,
                                                            const std::string& name) {
  const auto found = keys_.find(KeyName(root, key));
  if (found == keys_.end()) return std::nullopt;
  for (const platform::StartupValue& v : found->second) {
    if (v.name == name) return v;
  }
  return std::nullopt;
}

void MemoryComputer::RemoveFile(const std::string& path) {
  // Checked first, so a deletion set to fail leaves the file where it was.
  if (failingDeletes.count(FoldedPath(path)) != 0) {
    throw platform::PlatformError("Access is denied.");
  }
  if (files_.erase(FoldedPath(path)) == 0) throw platform::PlatformError("The file is not there.");
  log.push_back("delete " + path);
}

void MemoryComputer::WriteFile(const std::string& path, const std::string& bytes) {
  // Will not write over a file, unlike PutFile, so putting a file back cannot destroy a newer one
  // at its path.
  if (HasFile(path)) throw platform::PlatformError("The file exists.");
  PutFile(path, bytes);
  log.push_back("write " + path);
}

void MemoryComputer::EndProgram(const platform::RunningProgram& program) {
  // Copied first because `program` may refer to an element of `programs`, which the erase below
  // would overwrite or end.
  const std::uint32_t id = program.id;
  const auto it =
      std::find_if(programs.begin(), programs.end(), [&](const platform::RunningProgram& p) {
        // Windows gives the number of an ended process to a new one, so the start time must match
        // too.
        return p.id == id && p.startTime == program.startTime;
      });
  if (it == programs.end()) throw platform::PlatformError("No such process.");
  programs.erase(it);
  log.push_back("end " + std::to_string(id));
}

}  // namespace dw::testing
