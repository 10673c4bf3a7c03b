#pragma once

#include "platform/computer_system.h"

namespace dw::platform::windows {

// The computer check's view of Windows: the registry's 64-bit view, the known folders, the
// process list through the tool-help snapshot, command lines from each process itself.
class WindowsComputerSystem : public ComputerSystem {
 public:
  ComputerFolders Folders() override;
  KeyValues Values(std::uint32_t root, const std::string& key) override;
  std::string Expand(const std::string& text) override;
  std::optional<std::vector<std::string>> Files(const std::string& folder, bool folders) override;
  std::optional<std::string> ReadFile(const std::string& path, std::size_t limit) override;
  std::optional<std::string> Sha256Of(const std::string& path) override;
  bool MayDelete(const std::string& path) override;
  std::vector<RunningProgram> Programs() override;
  void SetValue(const StartupValue& value) override;
  void DeleteValue(const StartupValue& value) override;
  std::optional<StartupValue> Value(std::uint32_t root, const std::string& key,
                                    const std::string& name) override;
  void RemoveFile(const std::string& path) override;
  void WriteFile(const std::string& path, const std::string& bytes) override;
  bool Exists(const std::string& path) override;
  void EndProgram(const RunningProgram& program) override;
};

}  // namespace dw::platform::windows
