#pragma once

#include "platform/host_files.h"

namespace dw::platform::linux_backend {

// Host file operations on Linux through POSIX calls. Inert files are created with mode 0600,
// private folders with 0700; nothing met inside a tree is followed when it is a link.
class LinuxHostFiles : public HostFiles {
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
  // An advisory lock (flock) on the folder's own descriptor.
  std::unique_ptr<FolderHold> HoldFolder(const std::string& path) override;
  bool FolderHeld(const std::string& path) override;
  // Held by its descriptor; see OpenHostFolder.
  std::unique_ptr<HostFolder> OpenFolder(const std::string& path) override;
};

}  // namespace dw::platform::linux_backend
