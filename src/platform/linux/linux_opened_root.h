#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/dos_attributes.h"
#include "platform/linux/scoped_fd.h"
#include "platform/opened_root.h"

namespace dw::platform::linux_backend {

// What tells one folder from another: its file system, inode and mount. A bind mount of a folder
// of the same file system has the same device number but its own mount id.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t mountId = 0;
  bool mountIdKnown = false;  // kernels before 5.8 do not give it
  bool SameAs(const FolderIdentity& other) const;
};

// A drive root held open through its directory descriptor. Every entry is reached with
// descriptor-relative calls and its own name; a name with "/" in it, "." or ".." is refused.
// Trees are removed and walked depth first with a handful of descriptors however deep they are,
// going back up through ".." checked against the remembered folders; no link is followed and
// no other mount (a bind mount of the same file system included) is entered.
class LinuxOpenedRoot : public OpenedRoot {
 public:
  // Opens the folder `hostPath` (a mount folder or any other folder). Throws ErrnoError.
  explicit LinuxOpenedRoot(std::string hostPath);

  bool SameVolume() override;
  std::vector<FolderEntry> ListSubfolders() override;
  std::vector<FolderEntry> ListFiles() override;
  std::vector<std::string> FindFiles(const std::string& name) override;
  std::uint32_t GetAttributes(const std::string& name) override;
  // Clearing that the file system refuses as not permitted or not supported succeeds quietly:
  // on Linux the attributes never stand in the way of a removal. A link's are left alone.
  void SetAttributes(const std::string& name, std::uint32_t attributes) override;
  EntryFacts Facts(const std::string& name) override;
  void RemoveFile(const std::string& name) override;
  void RemoveFolderTree(const std::string& name) override;
  void RemoveFolderTreeWithCheck(const std::string& name,
                                 const std::function<void()>& beforeEach) override;
  void Rename(const std::string& name, const std::string& newName) override;
  std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                       std::size_t& total) override;
  std::string ReadHead(const std::string& name, std::size_t limit) override;
  void Walk(const std::string& name, TreeVisitor& visitor) override;
  bool HasFile(const std::vector<std::string>& parts) override;
  std::string HostLocation(const std::string& name) const override;

 private:
  void CheckInPlace();

  std::string hostPath_;
  ScopedFd root_;
  FolderIdentity identity_;
  AttributeChannel channel_;
};

}  // namespace dw::platform::linux_backend
