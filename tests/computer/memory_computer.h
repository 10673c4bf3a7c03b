#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/computer_system.h"

namespace dw::testing {

// A computer in memory: registry keys, files with their bytes, running programs and the
// environment. Paths compare as Windows compares them (letter case and "/" aside). Records
// every change in `log`, in order.
class MemoryComputer : public platform::ComputerSystem {
 public:
  MemoryComputer();

  platform::ComputerFolders folders;
  std::map<std::string, std::string> environment;  // "APPDATA" -> "C:\Users\ann\AppData\Roaming"
  std::vector<platform::RunningProgram> programs;
  std::set<std::string> readOnlyKeys;    // "HKLM\Software\..." this user may not change
  std::set<std::string> readOnlyFiles;   // folded paths this user may not delete
  std::set<std::string> failingDeletes;  // folded paths whose deletion fails
  std::vector<std::string> log;

  void PutValue(std::uint32_t root, const std::string& key, const std::string& name,
                const std::string& data, std::uint32_t type = 1);
  void PutFile(const std::string& path, const std::string& bytes);
  bool HasFile(const std::string& path) const;
  std::optional<std::string> FileBytes(const std::string& path) const;
  bool HasValue(std::uint32_t root, const std::string& key, const std::string& name) const;

  platform::ComputerFolders Folders() override { return folders; }
  platform::KeyValues Values(std::uint32_t root, const std::string& key) override;
  std::string Expand(const std::string& text) override;
  std::optional<std::vector<std::string>> Files(const std::string& folder, bool folders) override;
  std::set<std::string> unlistable;  // folded folders this user may not list
  std::optional<std::string> ReadFile(const std::string& path, std::size_t limit) override;
  std::optional<std::string> Sha256Of(const std::string& path) override;
  bool MayDelete(const std::string& path) override;
  std::vector<platform::RunningProgram> Programs() override { return programs; }
  void SetValue(const platform::StartupValue& value) override;
  void DeleteValue(const platform::StartupValue& value) override;
  std::optional<platform::StartupValue> Value(std::uint32_t root, const std::string& key,
                                              const std::string& name) override;
  void RemoveFile(const std::string& path) override;
  void WriteFile(const std::string& path, const std::string& bytes) override;
  bool Exists(const std::string& path) override { return HasFile(path); }
  void EndProgram(const platform::RunningProgram& program) override;

 private:
  static std::string KeyName(std::uint32_t root, const std::string& key);
  std::map<std::string, std::vector<platform::StartupValue>> keys_;   // by folded key name
  std::map<std::string, std::pair<std::string, std::string>> files_;  // folded -> path, bytes
};

// Lower-case hex SHA-256 of the bytes.
std::string Sha256Hex(const std::string& bytes);

}  // namespace dw::testing
