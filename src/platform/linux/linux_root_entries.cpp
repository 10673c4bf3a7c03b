/*
 * Looks up, names, lists and enters folder entries for the code that reads or empties an opened
 * root. StatAt turns one statx call into an Entry, and StatEntry and StatFd feed it a name or an
 * open descriptor. That Entry is what EnterFolder checks a newly opened folder against, and what
 * OtherMount and KindOf judge. A tree walk takes a Snapshot of a folder, goes down with
 * EnterFolder and returns with GoUp, both of which compare identities after opening, so a folder
 * swapped in between is refused.
 */
#include "platform/linux/linux_root_entries.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>

namespace dw::platform::linux_backend::root_entries {

namespace {

// The mount id that is never given to another mount (Linux 6.8); older kernels ignore the
// request and give the one that a later mount may get again.
constexpr unsigned kStatxMountIdUnique = 0x4000;

}  // namespace

Entry StatAt(int dirFd, const char* name, int flags) {
  struct statx sx {};
  if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME |
                  STATX_NLINK | STATX_BLOCKS | STATX_MNT_ID | kStatxMountIdUnique,
              &sx) != 0) {
    ThrowErrno();
  }
  Entry entry;
  entry.mode = sx.stx_mode;
  entry.identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  entry.identity.inode = sx.stx_ino;
  entry.identity.mountIdKnown = (sx.stx_mask & (STATX_MNT_ID | kStatxMountIdUnique)) != 0;
  entry.identity.mountId = sx.stx_mnt_id;
  // The mask tells whether the kernel reports this flag at all; where it does not, mountRoot stays
  // false and OtherMount decides by mount id or device.
  entry.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                    (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  entry.size = static_cast<std::int64_t>(sx.stx_size);
  entry.lastWrite = sx.stx_mtime.tv_sec;
  entry.changeTime = sx.stx_ctime.tv_sec * 1'000'000'000LL + sx.stx_ctime.tv_nsec;
  entry.writeTime = sx.stx_mtime.tv_sec * 1'000'000'000LL + sx.stx_mtime.tv_nsec;
  // statx counts blocks in units of 512 bytes whatever the file system's block size, so 8 blocks
  // give 4096.
  if ((sx.stx_mask & STATX_BLOCKS) != 0) entry.allocated = sx.stx_blocks * 512;
  if ((sx.stx_mask & STATX_NLINK) != 0) entry.links = sx.stx_nlink;
  return entry;
}

Entry StatEntry(int dirFd, const std::string& name) {
  return StatAt(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW);
}

Entry StatFd(int fd) {
  return StatAt(fd, "", AT_EMPTY_PATH);
}

// An embedded null byte is refused because c_str() would end there and the system call would act
// on a shorter, different name.
bool IsEntryName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void CheckName(const std::string& name) {
  if (!IsEntryName(name)) {
    throw PlatformError("Not the name of an entry of the drive's root: " + name);
  }
}

std::string ProcPath(int dirFd, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
}

ProcNames::ProcNames(int dirFd)
    : path_("/proc/self/fd/" + std::to_string(dirFd) + "/"), prefix_(path_.size()) {}

// The result refers to the one buffer that each call rewrites after the prefix, so it holds only
// until the next call.
const std::string& ProcNames::Of(std::string_view name) {
  path_.resize(prefix_);
  path_.append(name);
  return path_;
}

// Names are copied out, so the list stays usable while the caller removes the entries.
std::vector<Listed> Snapshot(int folderFd) {
  std::vector<Listed> entries;
  EachEntry(folderFd, [&](std::string_view name, unsigned char type) {
    entries.push_back({std::string(name), type});
  });
  return entries;
}

// Gives nullopt when the read fails or no channel served it, so 0 means attributes were read and
// none is set.
std::optional<std::uint32_t> AttributesOf(AttributeChannel channel, int dirFd,
                                          const std::string& name, const Entry& entry) {
  try {
    const std::string path = ProcPath(dirFd, name);
    const AttributeReading reading = ReadDosAttributes(
        channel, {dirFd, name.c_str(), path, name, entry.IsFolder(), entry.IsLink(), entry.mode});
    if (reading.servedBy == AttributeChannel::kNone) return std::nullopt;
    return reading.value;
  } catch (const PlatformError&) {
    return std::nullopt;
  }
}

// Mount ids decide when both are known, since a bind mount shares the device number; the device is
// only the fallback.
bool OtherMount(const Entry& folder, const FolderIdentity& root) {
  if (folder.mountRoot) return true;
  if (folder.identity.mountIdKnown && root.mountIdKnown) {
    return folder.identity.mountId != root.mountId;
  }
  return folder.identity.device != root.device;
}

ScopedFd EnterFolder(int parentFd, const std::string& name, const Entry& seen,
                     const FolderIdentity& root, bool makeWritable) {
  ScopedFd fd(::openat(parentFd, name.c_str(), kFolderFlags));
  if (!fd.Valid() && errno == EACCES && makeWritable) {
    // Adds the owner's bits and keeps the rest: 0555 becomes 0755. If that fails, the caller still
    // gets the EACCES of the open.
    if (::fchmodat(parentFd, name.c_str(), (seen.mode & 07777) | S_IRWXU, AT_SYMLINK_NOFOLLOW) !=
        0) {
      throw ErrnoError(EACCES);
    }
    fd = ScopedFd(::openat(parentFd, name.c_str(), kFolderFlags));
  }
  if (!fd.Valid()) ThrowErrno();
  const Entry opened = StatFd(fd.Get());
  if (opened.identity.device != seen.identity.device ||
      opened.identity.inode != seen.identity.inode || OtherMount(opened, root)) {
    throw PlatformError("The folder " + name + " changed while it was being read.");
  }
  // A folder with mode 0500 opens without trouble, yet its entries could not be unlinked without
  // the owner's write bit.
  if (makeWritable && (opened.mode & S_IRWXU) != S_IRWXU) {
    ::fchmod(fd.Get(), (opened.mode & 07777) | S_IRWXU);
  }
  return fd;
}

// ".." leads to wherever the folder sits now, so without this check a moved folder would carry a
// removal into another tree.
ScopedFd GoUp(int fd, const FolderIdentity& parent) {
  ScopedFd up(::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!up.Valid()) ThrowErrno();
  const Entry reached = StatFd(up.Get());
  if (reached.identity.device != parent.device || reached.identity.inode != parent.inode) {
    throw PlatformError("A folder was moved while the tree was being gone through.");
  }
  return up;
}

EntryIdentity IdentityOf(const Entry& entry) {
  return {static_cast<std::uint64_t>(entry.identity.device),
          static_cast<std::uint64_t>(entry.identity.inode), entry.size, entry.changeTime};
}

// The kind a walk gives the entry.
TreeItem::Kind KindOf(const Entry& entry, const FolderIdentity& root) {
  if (entry.IsFolder())
    return OtherMount(entry, root) ? TreeItem::Kind::kOther : TreeItem::Kind::kFolder;
  if (entry.IsLink()) return TreeItem::Kind::kLink;
  return S_ISREG(entry.mode) ? TreeItem::Kind::kFile : TreeItem::Kind::kOther;
}

// Only a to z are changed, leaving other bytes alone: "progra~1" is tried as "PROGRA~1". On
// success `st` describes the entry found.
std::optional<std::string> ShortNameInCapitals(int dirFd, const std::string& name,
                                               struct stat& st) {
  if (name.find('~') == std::string::npos) return std::nullopt;
  std::string upper = name;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  if (upper == name || ::fstatat(dirFd, upper.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return upper;
}

}  // namespace dw::platform::linux_backend::root_entries
