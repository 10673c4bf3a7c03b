#pragma once

#include "platform/file_system.h"
#include "platform/windows/text_encoding.h"

namespace dw::platform::windows {

// The file system through the wide Win32 file calls. Text files are kept in `codePage`
// (0: the system's ANSI code page), so a history written by earlier versions reads back.
class WindowsFileSystem : public FileSystem {
 public:
  explicit WindowsFileSystem(unsigned codePage = 0)
      : codePage_(codePage != 0 ? codePage : SystemAnsiCodePage()) {}

  std::unique_ptr<OpenedRoot> OpenRoot(const std::string& root) override;
  std::vector<FolderEntry> ListSubfolders(const std::string& folder) override;
  std::vector<FolderEntry> ListFiles(const std::string& folder) override;
  std::uint32_t GetAttributes(const std::string& path) override;
  void SetAttributes(const std::string& path, std::uint32_t attributes) override;
  std::vector<std::string> FindFiles(const std::string& folder, const std::string& name) override;
  void RemoveFile(const std::string& path) override;
  void RemoveFolderTree(const std::string& path) override;
  void DeleteFile(const std::string& path) override;
  std::int64_t LastWriteTime(const std::string& path) override;
  std::int64_t FileLength(const std::string& path) override;
  std::string ReadWholeText(const std::string& path) override;
  void AppendText(const std::string& path, const std::string& text) override;
  // The file is held without write sharing meanwhile, so the end looked at is the end written
  // after.
  void AppendLine(const std::string& path, const std::string& line) override;

 private:
  unsigned codePage_;
};

}  // namespace dw::platform::windows
