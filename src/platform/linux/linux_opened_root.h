#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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

// One folder on the way from the mount folder down to a folder held as a root of its own.
struct FolderStep {
  std::string name;
  FolderIdentity identity;
};

// What else tells one volume from another when both come from the same device.
struct VolumeMark {
  std::uint64_t fsid = 0;
  std::optional<std::uint32_t> serial;  // FAT's volume serial number
  bool operator==(const VolumeMark&) const = default;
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

  // Holding the root (linux_opened_root.cpp).
  bool SameVolume() override;
  // Closes the root's descriptor, so a plain umount succeeds meanwhile; Retake opens the mount
  // folder again and accepts it only with the same device, inode, mount id and volume mark.
  void Release() override;
  void Retake() override;

  // Looking at the root (linux_root_view.cpp).
  std::vector<FolderEntry> ListSubfolders() override;
  std::vector<FolderEntry> ListFiles() override;
  std::vector<std::string> FindFiles(const std::string& name) override;
  // One pass over the folder: the type from the listing, the attributes through the drive's
  // channel once per entry, relative to the held descriptor where the channel allows it.
  std::vector<ListedEntry> ListEntries() override;
  std::uint32_t GetAttributes(const std::string& name) override;
  EntryFacts Facts(const std::string& name) override;
  std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                       std::size_t& total) override;
  std::string ReadHead(const std::string& name, std::size_t limit) override;
  // Any depth; each part is tried as spelled first (the kernel resolves short names on vfat and
  // ntfs-3g), looked for in a listing only when the exact name is not the kind of entry wanted,
  // and last as a short name in capitals.
  bool HasFile(const std::vector<std::string>& parts) override;
  // The name as spelled when the listing holds it; else the listed entry with the same inode as
  // what the kernel reaches by `name` (a short name on vfat and ntfs-3g, another case on a
  // case-insensitive mount).
  std::optional<std::string> StoredName(const std::string& name) override;
  std::string HostLocation(const std::string& name) const override;

  // Acting on an entry (linux_root_actions.cpp).
  // Clearing that the file system refuses as not permitted or not supported succeeds quietly:
  // on Linux the attributes never stand in the way of a removal. A link's are left alone.
  void SetAttributes(const std::string& name, std::uint32_t attributes) override;
  void RemoveFile(const std::string& name) override;
  void RemoveFolderTree(const std::string& name) override;
  void RemoveFolderTreeWithCheck(const std::string& name,
                                 const std::function<void()>& beforeEach) override;
  std::vector<std::string> RemoveKeptEntries(const std::string& name, const KeptIdentities& kept,
                                             const std::function<void()>& beforeEach) override;
  void Rename(const std::string& name, const std::string& newName) override;
  // Opened relative to this root's descriptor with O_NOFOLLOW; the folder shares this root's
  // volume checks, and Retake finds it again from the mount folder by the same names, each
  // checked to be the very folder that was opened.
  std::unique_ptr<OpenedRoot> OpenFolder(const std::string& name) override;

  // Reading a tree for a copy (linux_root_tree_reader.cpp).
  void Walk(const std::string& name, TreeVisitor& visitor) override;

 private:
  // A folder of `parent`, already opened as `folder` and checked to be `identity`.
  LinuxOpenedRoot(const LinuxOpenedRoot& parent, const std::string& name, ScopedFd folder,
                  const FolderIdentity& identity);
  void CheckInPlace();
  // The held root's descriptor; throws kDriveReplaced while it is let go.
  int RootFd() const;

  std::string hostPath_;
  ScopedFd root_;
  FolderIdentity identity_;
  VolumeMark mark_;
  AttributeChannel channel_;
  // The mount folder (the root itself unless this is a folder opened through one) and what it
  // was when opened, which SameVolume checks; and the folders from there down to this one.
  std::string volumePath_;
  FolderIdentity volumeIdentity_;
  std::vector<FolderStep> trail_;
};

}  // namespace dw::platform::linux_backend
