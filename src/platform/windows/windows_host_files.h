#pragma once

#include "platform/host_files.h"

namespace dw::platform::windows {

// Host file operations on Windows through the wide file calls, long paths included. A reparse
// point met inside a tree is removed as itself, never entered.
class WindowsHostFiles : public HostFiles {
 public:
  std::string Join(const std::string& folder, const std::string& name) const override;
  bool Exists(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  void CreateFolder(const std::string& path, bool privateFolder) override;
  void CreateFolders(const std::string& path) override;
  std::unique_ptr<FileWriter> CreateFile(const std::string& path, bool inert) override;
  std::unique_ptr<FileReader> OpenFile(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  std::vector<std::string> List(const std::string& folder) override;
  void RemoveTree(const std::string& path) override;
  void Flush(const std::string& path) override;
  DiskSpace FreeSpace(const std::string& path) override;
  // A handle on the folder that shares everything but exclusive use.
  std::unique_ptr<FolderHold> HoldFolder(const std::string& path) override;
  bool FolderHeld(const std::string& path) override;
  // Held by a handle; see OpenHostFolder.
  std::unique_ptr<HostFolder> OpenFolder(const std::string& path) override;
};

}  // namespace dw::platform::windows
