#pragma once

#include <sys/types.h>
#include <time.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/linux/dos_attributes.h"

namespace dw::platform::linux_backend {

// Turns a core path such as "E:" or "E:\readme.txt" into a host path; empty when the path is
// not one it maps, which is then used as it is.
using PathMapper = std::function<std::optional<std::string>(const std::string& corePath)>;

// The file system on Linux. Attribute words come from the channel the mounted file system
// offers (see dos_attributes.h). Removals never follow a symbolic link and never enter another
// mount. A symbolic link, even to a folder, is an entry of the file listing, never a subfolder:
// the link itself is what lies on the drive.
class LinuxFileSystem : public FileSystem {
 public:
  explicit LinuxFileSystem(PathMapper mapper = {});

  // A LinuxOpenedRoot on the root's host folder (see linux_opened_root.h).
  std::unique_ptr<OpenedRoot> OpenRoot(const std::string& root) override;

  std::vector<FolderEntry> ListSubfolders(const std::string& folder) override;
  std::vector<FolderEntry> ListFiles(const std::string& folder) override;
  std::uint32_t GetAttributes(const std::string& path) override;
  // Clearing (value 0) that the file system refuses as not permitted or not supported succeeds
  // quietly: on Linux the attributes never stand in the way of a removal. A symbolic link's
  // attributes are left alone.
  void SetAttributes(const std::string& path, std::uint32_t attributes) override;
  bool AttributesReadable(const std::string& root) override;
  std::vector<std::string> FindFiles(const std::string& folder, const std::string& name) override;
  void RemoveFile(const std::string& path) override;
  void RemoveFolderTree(const std::string& path) override;
  void DeleteFile(const std::string& path) override;
  std::int64_t LastWriteTime(const std::string& path) override;
  std::int64_t FileLength(const std::string& path) override;
  std::string ReadWholeText(const std::string& path) override;
  void AppendText(const std::string& path, const std::string& text) override;
  // Writers through here take turns (an exclusive lock on the file), so the end looked at is
  // the end written after.
  void AppendLine(const std::string& path, const std::string& line) override;

 private:
  std::string HostPath(const std::string& corePath) const;
  AttributeChannel ChannelOf(dev_t device, const std::string& hostPath);

  PathMapper mapper_;
  std::map<dev_t, AttributeChannel> channels_;  // per mounted file system, detected once
};

}  // namespace dw::platform::linux_backend
