#include "platform/linux/linux_opened_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/linux/errno_error.h"

namespace dw::platform::linux_backend {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The mount id that is never given to another mount (Linux 6.8); older kernels ignore the
// request and give the one that a later mount may get again.
constexpr unsigned kStatxMountIdUnique = 0x4000;

// What statx tells about an entry, links not followed.
struct Entry {
  mode_t mode = 0;
  FolderIdentity identity;
  bool mountRoot = false;
  std::int64_t size = 0;
  std::int64_t lastWrite = 0;
  std::int64_t changeTime = 0;             // nanoseconds
  std::optional<std::uint64_t> allocated;  // bytes of blocks, when the file system tells
  bool IsFolder() const { return S_ISDIR(mode); }
  bool IsLink() const { return S_ISLNK(mode); }
};

Entry StatAt(int dirFd, const char* name, int flags) {
  struct statx sx {};
  if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME |
                  STATX_BLOCKS | STATX_MNT_ID | kStatxMountIdUnique,
              &sx) != 0) {
    ThrowErrno();
  }
  Entry entry;
  entry.mode = sx.stx_mode;
  entry.identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  entry.identity.inode = sx.stx_ino;
  entry.identity.mountIdKnown = (sx.stx_mask & (STATX_MNT_ID | kStatxMountIdUnique)) != 0;
  entry.identity.mountId = sx.stx_mnt_id;
  entry.mountRoot = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                    (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  entry.size = static_cast<std::int64_t>(sx.stx_size);
  entry.lastWrite = sx.stx_mtime.tv_sec;
  entry.changeTime = sx.stx_ctime.tv_sec * 1'000'000'000LL + sx.stx_ctime.tv_nsec;
  if ((sx.stx_mask & STATX_BLOCKS) != 0) entry.allocated = sx.stx_blocks * 512;
  return entry;
}

Entry StatEntry(int dirFd, const std::string& name) {
  return StatAt(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW);
}

Entry StatFd(int fd) {
  return StatAt(fd, "", AT_EMPTY_PATH);
}

// Only an entry's own name reaches the file system: never a path, never "." or "..".
void CheckName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    throw PlatformError("Not the name of an entry of the drive's root: " + name);
  }
}

// The entry by a path that goes through the open folder itself, for the calls that take a
// path only (the attribute xattrs); a final link is still not followed by the l* calls.
std::string ProcPath(int dirFd, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
}

// The same for every entry of one listing: the folder's part is made once and each entry's
// name put in place of the one before, so a long listing builds no string per entry.
class ProcNames {
 public:
  explicit ProcNames(int dirFd)
      : path_("/proc/self/fd/" + std::to_string(dirFd) + "/"), prefix_(path_.size()) {}
  const std::string& Of(std::string_view name) {
    path_.resize(prefix_);
    path_.append(name);
    return path_;
  }

 private:
  std::string path_;
  std::size_t prefix_;
};

char FoldAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

struct Listed {
  std::string name;
  unsigned char type;
};

// Reads a folder through a descriptor of its own (the caller's stays where it is), calling
// visit(name, type) for every entry but "." and "..". Types the listing does not give are
// looked up without following links.
template <class Visit>
void EachEntry(int folderFd, Visit&& visit) {
  ScopedFd own(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!own.Valid()) ThrowErrno();
  DIR* dir = ::fdopendir(own.Get());
  if (dir == nullptr) ThrowErrno();
  own.Release();
  struct Closer {
    DIR* dir;
    ~Closer() { ::closedir(dir); }
  } closer{dir};
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) {
      if (errno != 0) ThrowErrno();
      return;
    }
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    unsigned char type = d->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
    }
    visit(std::string_view(name), type);
  }
}

std::vector<Listed> Snapshot(int folderFd) {
  std::vector<Listed> entries;
  EachEntry(folderFd, [&](std::string_view name, unsigned char type) {
    entries.push_back({std::string(name), type});
  });
  return entries;
}

// What the file system under an open folder says of its volume beyond the device: its id (from
// the volume's UUID on ext4, btrfs and xfs) and, on FAT, the volume serial number. Another stick
// mounted from the same device, where the mount id may be given again, differs here.
VolumeMark MarkOf(int fd, AttributeChannel channel) {
  VolumeMark mark;
  struct statfs info {};
  if (::fstatfs(fd, &info) == 0) {
    int id[2] = {};
    static_assert(sizeof id == sizeof info.f_fsid);
    std::memcpy(id, &info.f_fsid, sizeof id);
    mark.fsid = static_cast<std::uint64_t>(static_cast<unsigned>(id[0])) << 32 |
                static_cast<unsigned>(id[1]);
  }
  std::uint32_t serial = 0;
  if (channel == AttributeChannel::kFatIoctl &&
      ::ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0) {
    mark.serial = serial;
  }
  return mark;
}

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

// Removes a non-folder entry, read-only ones too: a file system that refuses (vfat with the
// read-only bit) gets the entry's attributes cleared first.
void UnlinkForced(int dirFd, const std::string& name, mode_t mode) {
  if (::unlinkat(dirFd, name.c_str(), 0) == 0) return;
  const int first = errno;
  if ((first != EPERM && first != EACCES) || S_ISLNK(mode)) throw ErrnoError(first);
  try {
    const std::string path = ProcPath(dirFd, name);
    const EntryRef entry{dirFd, name.c_str(), path, name, false, false, mode};
    const AttributeReading reading = ReadDosAttributes(ChannelForFd(dirFd), entry);
    if (reading.value == 0) throw ErrnoError(first);
    WriteDosAttributes(reading.servedBy, entry, 0);
  } catch (const PlatformError&) {
    throw ErrnoError(first);
  }
  if (::unlinkat(dirFd, name.c_str(), 0) != 0) ThrowErrno();
}

// Another file system, or another mount of the same one, sits on this folder.
bool OtherMount(const Entry& folder, const FolderIdentity& root) {
  if (folder.mountRoot) return true;
  if (folder.identity.mountIdKnown && root.mountIdKnown) {
    return folder.identity.mountId != root.mountId;
  }
  return folder.identity.device != root.device;
}

// Opens the folder `name` of `parentFd` that `seen` describes, making it readable and writable
// for its owner where it is not (it is about to be emptied anyway). Throws when what was
// opened is not that folder (it was replaced meanwhile) or lies on another mount.
ScopedFd EnterFolder(int parentFd, const std::string& name, const Entry& seen,
                     const FolderIdentity& root, bool makeWritable) {
  ScopedFd fd(::openat(parentFd, name.c_str(), kFolderFlags));
  if (!fd.Valid() && errno == EACCES && makeWritable) {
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
  if (makeWritable && (opened.mode & S_IRWXU) != S_IRWXU) {
    ::fchmod(fd.Get(), (opened.mode & 07777) | S_IRWXU);
  }
  return fd;
}

// One folder on the way down a tree: its name in the folder above, who it is, what it held
// when it was entered and how far through that the walk is.
struct Level {
  std::string name;
  std::string relativePath;
  FolderIdentity identity;
  std::vector<Listed> entries;
  std::size_t next = 0;
  bool keep = false;  // something inside it stays, so it stays too
};

// Goes from the folder `fd` up to its parent, which must be `parent`.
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

class FdReader : public ContentReader {
 public:
  // `opened` is what the walk saw of the open file: its length and the room its blocks take.
  FdReader(int fd, const Entry& opened) : fd_(fd), opened_(opened) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) ThrowErrno();
    }
  }

  std::optional<std::vector<DataExtent>> DataExtents() override {
    // Blocks that cover the whole length leave no room for a hole worth finding, and most
    // files are such: they cost no look at all.
    const std::int64_t size = opened_.size;
    if (!S_ISREG(opened_.mode) || size <= 0 ||
        (opened_.allocated && *opened_.allocated >= static_cast<std::uint64_t>(size))) {
      return std::nullopt;
    }
    auto extents = FindExtents(size);
    // Looking moved the file's position; a read front to back starts at the front.
    if (::lseek(fd_, 0, SEEK_SET) != 0) ThrowErrno();
    return extents;
  }

  void SeekTo(std::uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) ThrowErrno();
  }

 private:
  std::optional<std::vector<DataExtent>> FindExtents(std::int64_t size) {
    const off_t end = static_cast<off_t>(size);
    std::vector<DataExtent> extents;
    std::uint64_t held = 0;
    for (off_t at = 0; at < end;) {
      const off_t data = ::lseek(fd_, at, SEEK_DATA);
      if (data < 0) {
        if (errno == ENXIO) break;  // only a hole is left
        // A file system that cannot tell: read it whole.
        if (errno == EINVAL || errno == EOPNOTSUPP) return std::nullopt;
        ThrowErrno();
      }
      if (data >= end) break;
      off_t hole = ::lseek(fd_, data, SEEK_HOLE);
      if (hole < 0) {
        if (errno != ENXIO) ThrowErrno();
        hole = end;  // it became shorter: the rest reads short and says so
      }
      hole = std::min(hole, end);
      // Answers that do not move forward cannot be trusted: read it whole.
      if (data < at || hole <= data) return std::nullopt;
      if (extents.size() == kMostDataExtents) return std::nullopt;
      extents.push_back(
          {static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole - data)});
      held += static_cast<std::uint64_t>(hole - data);
      at = hole;
    }
    if (held == static_cast<std::uint64_t>(end)) return std::nullopt;
    return extents;
  }

  int fd_;
  Entry opened_;
};

std::string LinkText(int dirFd, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(dirFd, name.c_str(), target.data(), target.size());
    if (n < 0) ThrowErrno();
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// The folder `step` names inside `parentFd` again, when it is still the very folder opened
// there; a folder moved, replaced or turned into a link meanwhile is refused.
ScopedFd ReopenStep(int parentFd, const FolderStep& step) {
  ScopedFd fd(::openat(parentFd, step.name.c_str(), kFolderFlags));
  bool same = false;
  if (fd.Valid()) {
    try {
      same = StatFd(fd.Get()).identity.SameAs(step.identity);
    } catch (const PlatformError&) {
      // A folder that cannot be told apart from another one is treated as another one.
    }
  }
  if (!same) {
    throw PlatformError("The folder " + step.name + " was moved or replaced since the scan began.");
  }
  return fd;
}

// ntfs-3g reaches a short name ("WINDOW~1") only in the capitals it is stored in, where Windows
// takes any case: those capitals, with what they reach in `st`, when they reach an entry.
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

}  // namespace

bool FolderIdentity::SameAs(const FolderIdentity& other) const {
  if (device != other.device || inode != other.inode) return false;
  return !(mountIdKnown && other.mountIdKnown) || mountId == other.mountId;
}

LinuxOpenedRoot::LinuxOpenedRoot(std::string hostPath) : hostPath_(std::move(hostPath)) {
  while (hostPath_.size() > 1 && hostPath_.back() == '/') hostPath_.pop_back();
  root_ = ScopedFd(::open(hostPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root_.Valid()) ThrowErrno();
  // Told by its absolute path: a kept entry goes back there whatever the current folder is then.
  if (hostPath_.empty() || hostPath_[0] != '/') {
    if (char* absolute = ::realpath(hostPath_.c_str(), nullptr)) {
      hostPath_ = absolute;
      std::free(absolute);
    }
  }
  identity_ = StatFd(root_.Get()).identity;
  channel_ = ChannelForFd(root_.Get());
  mark_ = MarkOf(root_.Get(), channel_);
  volumePath_ = hostPath_;
  volumeIdentity_ = identity_;
}

bool LinuxOpenedRoot::SameVolume() {
  try {
    const Entry now = StatAt(AT_FDCWD, volumePath_.c_str(), 0);
    return now.IsFolder() && now.identity.SameAs(volumeIdentity_);
  } catch (const PlatformError&) {
    return false;
  }
}

void LinuxOpenedRoot::CheckInPlace() {
  if (!SameVolume()) throw PlatformError(kDriveReplaced);
}

std::vector<FolderEntry> LinuxOpenedRoot::ListSubfolders() {
  std::vector<FolderEntry> folders;
  EachEntry(RootFd(), [&](std::string_view name, unsigned char type) {
    if (type == DT_DIR) folders.push_back({std::string(name), std::nullopt, {}});
  });
  return folders;
}

std::vector<FolderEntry> LinuxOpenedRoot::ListFiles() {
  std::vector<FolderEntry> files;
  for (ListedEntry& entry : ListEntries()) {
    if (entry.isFolder) continue;
    files.push_back({std::move(entry.name), entry.attributes, std::move(entry.attributeError)});
  }
  return files;
}

std::vector<ListedEntry> LinuxOpenedRoot::ListEntries() {
  AttributeChannel channel = channel_;
  std::vector<ListedEntry> entries;
  const int fd = RootFd();
  ProcNames paths(fd);
  EachEntry(fd, [&](std::string_view name, unsigned char type) {
    ListedEntry& entry = entries.emplace_back();
    entry.name.assign(name);
    entry.isFolder = type == DT_DIR;
    if (channel == AttributeChannel::kNone) return;  // the drive cannot tell; nothing to ask
    try {
      const AttributeReading reading = ReadDosAttributes(
          channel,
          {fd, entry.name.c_str(), paths.Of(name), entry.name, entry.isFolder, type == DT_LNK, {}});
      // Unknown attributes stay empty, without an error: there is nothing to report.
      if (reading.servedBy != AttributeChannel::kNone) entry.attributes = reading.value;
      // A channel the whole file system lacks is not tried again for the next entries.
      if (reading.startUnsupported) channel = NextChannel(channel);
    } catch (const PlatformError& error) {
      entry.attributeError = error.what();
    }
  });
  return entries;
}

void LinuxOpenedRoot::Release() {
  root_.Reset();
}

void LinuxOpenedRoot::Retake() {
  if (root_.Valid()) return;
  // The mount folder again: a stick pulled meanwhile leaves the folder beneath it, another
  // stick mounted there has another mount id (and device), and both are refused.
  ScopedFd again(::open(volumePath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!again.Valid()) throw PlatformError(kDriveReplaced);
  bool same = false;
  try {
    same = StatFd(again.Get()).identity.SameAs(volumeIdentity_) &&
           MarkOf(again.Get(), channel_) == mark_;
  } catch (const PlatformError&) {
    // What cannot be told apart from another volume is treated as one.
  }
  if (!same) throw PlatformError(kDriveReplaced);
  for (const FolderStep& step : trail_) again = ReopenStep(again.Get(), step);
  root_ = std::move(again);
}

int LinuxOpenedRoot::RootFd() const {
  if (!root_.Valid()) throw PlatformError(kDriveReplaced);
  return root_.Get();
}

std::vector<std::string> LinuxOpenedRoot::FindFiles(const std::string& name) {
  std::vector<std::string> found;
  EachEntry(RootFd(), [&](std::string_view entry, unsigned char type) {
    if (type != DT_DIR && EqualIgnoringAsciiCase(entry, name)) found.emplace_back(entry);
  });
  return found;
}

std::uint32_t LinuxOpenedRoot::GetAttributes(const std::string& name) {
  CheckName(name);
  const Entry entry = StatEntry(RootFd(), name);
  const std::string path = ProcPath(RootFd(), name);
  return ReadDosAttributes(channel_, {RootFd(), name.c_str(), path, name, entry.IsFolder(),
                                      entry.IsLink(), entry.mode})
      .value;
}

void LinuxOpenedRoot::SetAttributes(const std::string& name, std::uint32_t attributes) {
  CheckName(name);
  CheckInPlace();
  const Entry st = StatEntry(RootFd(), name);
  // A link's own attributes are part of how some file systems store it (ntfs-3g keeps its
  // links as system files); changing them would damage the link, and it is removed as it is.
  if (st.IsLink()) return;
  // The root of another file system mounted here is not the drive's to change.
  if (st.IsFolder() && OtherMount(st, identity_)) {
    throw PlatformError("Another file system is mounted on " + name + "; it was left alone.");
  }
  const std::string path = ProcPath(RootFd(), name);
  RewriteDosAttributes(
      channel_, {RootFd(), name.c_str(), path, name, st.IsFolder(), false, st.mode}, attributes);
}

EntryFacts LinuxOpenedRoot::Facts(const std::string& name) {
  CheckName(name);
  const Entry entry = StatEntry(RootFd(), name);
  EntryFacts facts;
  facts.isFolder = entry.IsFolder();
  facts.isLink = entry.IsLink();
  facts.attributes = AttributesOf(channel_, RootFd(), name, entry);
  facts.size = entry.size;
  facts.lastWrite = entry.lastWrite;
  return facts;
}

void LinuxOpenedRoot::RemoveFile(const std::string& name) {
  CheckName(name);
  CheckInPlace();
  const Entry entry = StatEntry(RootFd(), name);
  if (entry.IsFolder()) throw ErrnoError(EISDIR);
  UnlinkForced(RootFd(), name, entry.mode);
}

// Depth first with the current folder's descriptor only: the names still to do at each level
// are kept in memory, and the way back up is "..", checked against the folder remembered.
void LinuxOpenedRoot::RemoveFolderTree(const std::string& name) {
  RemoveFolderTreeWithCheck(name, [] {});
}

void LinuxOpenedRoot::RemoveFolderTreeWithCheck(const std::string& name,
                                                const std::function<void()>& beforeEach) {
  CheckName(name);
  CheckInPlace();
  const Entry top = StatEntry(RootFd(), name);
  if (!top.IsFolder()) {
    beforeEach();
    return UnlinkForced(RootFd(), name, top.mode);
  }
  if (OtherMount(top, identity_)) {
    throw PlatformError("Another file system is mounted on " + name + "; it was left alone.");
  }
  ScopedFd current = EnterFolder(RootFd(), name, top, identity_, true);
  std::vector<Level> levels;
  levels.push_back({name, {}, top.identity, Snapshot(current.Get())});
  bool leftAlone = false;
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.entries.size()) {
      const std::string child = level.entries[level.next++].name;
      const Entry entry = StatEntry(current.Get(), child);
      if (!entry.IsFolder()) {
        beforeEach();
        UnlinkForced(current.Get(), child, entry.mode);
        continue;
      }
      if (OtherMount(entry, identity_)) {
        level.keep = true;
        leftAlone = true;
        continue;
      }
      ScopedFd inside = EnterFolder(current.Get(), child, entry, identity_, true);
      levels.push_back({child, {}, entry.identity, Snapshot(inside.Get())});
      current = std::move(inside);
      continue;
    }
    const Level done = std::move(levels.back());
    levels.pop_back();
    ScopedFd parent;
    int parentFd = RootFd();
    if (!levels.empty()) {
      parent = GoUp(current.Get(), levels.back().identity);
      parentFd = parent.Get();
    }
    current.Reset();
    if (done.keep) {
      if (!levels.empty()) levels.back().keep = true;
    } else {
      beforeEach();
      if (::unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) != 0) ThrowErrno();
    }
    current = std::move(parent);
  }
  if (leftAlone) {
    throw PlatformError("Another file system is mounted inside " + name +
                        "; it and the folders that hold it were left alone.");
  }
}

// As RemoveFolderTreeWithCheck, but each entry goes only when the copy holds it as it is now.
// A folder is listed again once emptied: what appeared in it meanwhile stays, and the folder too.
std::vector<std::string> LinuxOpenedRoot::RemoveKeptEntries(
    const std::string& name, const KeptIdentities& kept, const std::function<void()>& beforeEach) {
  CheckName(name);
  CheckInPlace();
  const auto isKept = [&](const std::string& relative, const Entry& entry) {
    const auto it = kept.find(relative);
    return it != kept.end() && SameKeptEntry(relative, it->second.first, it->second.second,
                                             KindOf(entry, identity_), IdentityOf(entry));
  };
  const Entry top = StatEntry(RootFd(), name);
  if (!isKept("", top)) return {""};
  if (!top.IsFolder()) {
    beforeEach();
    const Entry again = StatEntry(RootFd(), name);
    if (!isKept("", again)) return {""};
    UnlinkForced(RootFd(), name, again.mode);
    return {};
  }
  std::vector<std::string> left;
  ScopedFd current = EnterFolder(RootFd(), name, top, identity_, true);
  std::vector<Level> levels;
  levels.push_back({name, "", top.identity, Snapshot(current.Get())});
  while (!levels.empty()) {
    Level& level = levels.back();
    const auto relativeOf = [&](const std::string& child) {
      return level.relativePath.empty() ? child : level.relativePath + "/" + child;
    };
    if (level.next < level.entries.size()) {
      const std::string child = level.entries[level.next++].name;
      const std::string relative = relativeOf(child);
      Entry entry;
      try {
        entry = StatEntry(current.Get(), child);
      } catch (const ErrnoError& e) {
        if (e.Code() == ENOENT) continue;  // gone meanwhile
        throw;
      }
      if (!isKept(relative, entry)) {
        left.push_back(relative);
        level.keep = true;
        continue;
      }
      if (!entry.IsFolder()) {
        beforeEach();
        // Looked at again: it may have been written while `beforeEach` ran.
        const Entry again = StatEntry(current.Get(), child);
        if (!isKept(relative, again)) {
          left.push_back(relative);
          level.keep = true;
          continue;
        }
        UnlinkForced(current.Get(), child, again.mode);
        continue;
      }
      ScopedFd inside = EnterFolder(current.Get(), child, entry, identity_, true);
      levels.push_back({child, relative, entry.identity, Snapshot(inside.Get())});
      current = std::move(inside);
      continue;
    }
    // Whatever the folder holds now was not there when it was listed, or stayed above.
    for (const Listed& now : Snapshot(current.Get())) {
      const bool seen = std::any_of(level.entries.begin(), level.entries.end(),
                                    [&](const Listed& was) { return was.name == now.name; });
      if (!seen) left.push_back(relativeOf(now.name));
      level.keep = true;
    }
    const Level done = std::move(levels.back());
    levels.pop_back();
    ScopedFd parent;
    int parentFd = RootFd();
    if (!levels.empty()) {
      parent = GoUp(current.Get(), levels.back().identity);
      parentFd = parent.Get();
    }
    current.Reset();
    bool stays = done.keep;
    if (!stays) {
      beforeEach();
      if (::unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) != 0) {
        if (errno != ENOTEMPTY && errno != EEXIST) ThrowErrno();
        // Filled again between the last look and now.
        left.push_back(done.relativePath.empty() ? std::string() : done.relativePath);
        stays = true;
      }
    }
    if (stays && !levels.empty()) levels.back().keep = true;
    current = std::move(parent);
  }
  return left;
}

void LinuxOpenedRoot::Rename(const std::string& name, const std::string& newName) {
  CheckName(name);
  CheckName(newName);
  CheckInPlace();
  if (::renameat2(RootFd(), name.c_str(), RootFd(), newName.c_str(), RENAME_NOREPLACE) == 0) {
    return;
  }
  // FUSE file systems such as ntfs-3g may not take the flag: look first, then rename.
  if (errno != EINVAL && errno != ENOSYS) ThrowErrno();
  struct stat st {};
  if (::fstatat(RootFd(), newName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    throw ErrnoError(EEXIST);
  }
  if (errno != ENOENT) ThrowErrno();
  if (::renameat(RootFd(), name.c_str(), RootFd(), newName.c_str()) != 0) ThrowErrno();
}

std::vector<std::string> LinuxOpenedRoot::FolderNames(const std::string& name, std::size_t limit,
                                                      std::size_t& total) {
  CheckName(name);
  ScopedFd folder(::openat(RootFd(), name.c_str(), kFolderFlags));
  if (!folder.Valid()) ThrowErrno();
  std::vector<std::string> names;
  total = 0;
  EachEntry(folder.Get(), [&](std::string_view entry, unsigned char) {
    ++total;
    if (names.size() < limit) names.emplace_back(entry);
  });
  return names;
}

std::string LinuxOpenedRoot::ReadHead(const std::string& name, std::size_t limit) {
  CheckName(name);
  // A device or a pipe named like a file is never opened: opening some has effects.
  if (!S_ISREG(StatEntry(RootFd(), name).mode)) {
    throw PlatformError(name + " is not a plain file.");
  }
  ScopedFd file(
      ::openat(RootFd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.Valid()) ThrowErrno();
  const Entry opened = StatFd(file.Get());
  if (!S_ISREG(opened.mode)) throw PlatformError(name + " is not a plain file.");
  std::string head;
  char buffer[16384];
  FdReader reader(file.Get(), opened);
  while (head.size() < limit) {
    const std::size_t n = reader.Read(buffer, std::min(sizeof buffer, limit - head.size()));
    if (n == 0) break;
    head.append(buffer, n);
  }
  return head;
}

void LinuxOpenedRoot::Walk(const std::string& name, TreeVisitor& visitor) {
  CheckName(name);
  // Visits one entry of the folder `dirFd`; true when it is a folder to go into.
  const auto visit = [&](int dirFd, const std::string& entryName, const std::string& relative,
                         const Entry& entry) {
    TreeItem item;
    item.relativePath = relative;
    item.attributes = AttributesOf(channel_, dirFd, entryName, entry);
    item.lastWrite = entry.lastWrite;
    item.identity = IdentityOf(entry);
    if (entry.IsFolder() && !OtherMount(entry, identity_)) {
      item.kind = TreeItem::Kind::kFolder;
      visitor.Visit(item, nullptr);
      return true;
    }
    if (entry.IsLink()) {
      item.kind = TreeItem::Kind::kLink;
      item.linkTarget = LinkText(dirFd, entryName);
      visitor.Visit(item, nullptr);
      return false;
    }
    item.kind = TreeItem::Kind::kOther;  // devices, pipes, sockets, other mounts
    if (S_ISREG(entry.mode)) {
      item.kind = TreeItem::Kind::kFile;
      item.size = entry.size;
      item.allocated = entry.allocated;
      // A walk that only measures or lists opens nothing.
      if (!visitor.WantsContent(item)) {
        visitor.Visit(item, nullptr);
        return false;
      }
      ScopedFd file(::openat(dirFd, entryName.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      if (!file.Valid()) ThrowErrno();
      const Entry opened = StatFd(file.Get());
      if (!S_ISREG(opened.mode) || opened.identity.inode != entry.identity.inode) {
        throw PlatformError("The file " + relative + " changed while it was being read.");
      }
      item.size = opened.size;
      item.allocated = opened.allocated;
      item.identity = IdentityOf(opened);
      FdReader reader(file.Get(), opened);
      visitor.Visit(item, &reader);
      return false;
    }
    visitor.Visit(item, nullptr);
    return false;
  };

  const Entry top = StatEntry(RootFd(), name);
  // A copy of another file system's root would hold nothing of the drive and restore nothing.
  if (top.IsFolder() && OtherMount(top, identity_)) {
    throw PlatformError("Another file system is mounted on " + name + "; it was left alone.");
  }
  if (!visit(RootFd(), name, "", top)) return;
  ScopedFd current = EnterFolder(RootFd(), name, top, identity_, false);
  std::vector<Level> levels;
  levels.push_back({name, "", top.identity, Snapshot(current.Get())});
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.entries.size()) {
      const std::string child = level.entries[level.next++].name;
      const std::string relative =
          level.relativePath.empty() ? child : level.relativePath + "/" + child;
      const Entry entry = StatEntry(current.Get(), child);
      if (!visit(current.Get(), child, relative, entry)) continue;
      ScopedFd inside = EnterFolder(current.Get(), child, entry, identity_, false);
      levels.push_back({child, relative, entry.identity, Snapshot(inside.Get())});
      current = std::move(inside);
      continue;
    }
    levels.pop_back();
    if (!levels.empty()) current = GoUp(current.Get(), levels.back().identity);
  }
}

bool LinuxOpenedRoot::HasFile(const std::vector<std::string>& parts) {
  if (parts.empty()) return false;
  ScopedFd current(::openat(RootFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current.Valid()) ThrowErrno();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == "." || part == ".." || part.find('/') != std::string::npos ||
        part.find('\0') != std::string::npos) {
      return false;
    }
    const bool last = i + 1 == parts.size();
    // The exact spelling first, as that is the one a case-sensitive drive would give Windows;
    // most lookups end there without listing the folder.
    struct stat st {};
    std::string spelling;
    if (::fstatat(current.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode) != last) {
      spelling = part;
    } else {
      EachEntry(current.Get(), [&](std::string_view entry, unsigned char type) {
        if (spelling.empty() && (type == DT_DIR) != last && EqualIgnoringAsciiCase(entry, part)) {
          spelling.assign(entry);
        }
      });
      if (spelling.empty()) {
        const auto capitals = ShortNameInCapitals(current.Get(), part, st);
        if (!capitals || S_ISDIR(st.st_mode) == last) return false;
        spelling = *capitals;
      }
    }
    if (last) return true;
    const Entry folder = StatEntry(current.Get(), spelling);
    if (!folder.IsFolder() || OtherMount(folder, identity_)) return false;
    current = EnterFolder(current.Get(), spelling, folder, identity_, false);
  }
  return false;
}

std::string LinuxOpenedRoot::HostLocation(const std::string& name) const {
  return hostPath_ == "/" ? "/" + name : hostPath_ + "/" + name;
}

LinuxOpenedRoot::LinuxOpenedRoot(const LinuxOpenedRoot& parent, const std::string& name,
                                 ScopedFd folder, const FolderIdentity& identity)
    : hostPath_(parent.HostLocation(name)),
      root_(std::move(folder)),
      identity_(identity),
      mark_(parent.mark_),
      channel_(parent.channel_),
      volumePath_(parent.volumePath_),
      volumeIdentity_(parent.volumeIdentity_),
      trail_(parent.trail_) {
  trail_.push_back({name, identity});
}

std::unique_ptr<OpenedRoot> LinuxOpenedRoot::OpenFolder(const std::string& name) {
  CheckName(name);
  const int fd = RootFd();
  const Entry seen = StatEntry(fd, name);
  if (seen.IsLink()) throw PlatformError(name + " is a link; links are not followed.");
  if (!seen.IsFolder()) throw ErrnoError(ENOTDIR);
  if (OtherMount(seen, identity_)) {
    throw PlatformError("Another file system is mounted on " + name + "; it was left alone.");
  }
  ScopedFd folder(::openat(fd, name.c_str(), kFolderFlags));
  if (!folder.Valid()) ThrowErrno();
  const Entry opened = StatFd(folder.Get());
  if (!opened.IsFolder() || !opened.identity.SameAs(seen.identity) ||
      OtherMount(opened, identity_)) {
    throw PlatformError("The folder " + name + " changed while it was being opened.");
  }
  return std::unique_ptr<OpenedRoot>(
      new LinuxOpenedRoot(*this, name, std::move(folder), opened.identity));
}

std::optional<std::string> LinuxOpenedRoot::StoredName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  const int fd = RootFd();
  std::vector<std::string> listed;
  bool spelled = false;
  EachEntry(fd, [&](std::string_view entry, unsigned char) {
    spelled = spelled || entry == name;
    listed.emplace_back(entry);
  });
  if (spelled) return name;
  struct stat reached {};
  bool found = ::fstatat(fd, name.c_str(), &reached, AT_SYMLINK_NOFOLLOW) == 0;
  // Names that no entry could have are simply not there.
  if (!found && errno != ENOENT && errno != ENAMETOOLONG && errno != EINVAL && errno != EILSEQ) {
    ThrowErrno();
  }
  if (!found) found = ShortNameInCapitals(fd, name, reached).has_value();
  const auto sameEntry = [&](const std::string& candidate) {
    struct stat st {};
    return ::fstatat(fd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == reached.st_dev && st.st_ino == reached.st_ino;
  };
  // Another letter case of the name first: that is what most lookups are, and a root with very
  // many entries is then not looked up entry by entry.
  for (const std::string& candidate : listed) {
    if (!EqualIgnoringAsciiCase(candidate, name)) continue;
    // A case-sensitive drive reaches nothing by another case, where the owner's system would.
    if (!found || sameEntry(candidate)) return candidate;
  }
  if (!found) return std::nullopt;
  for (const std::string& candidate : listed) {
    if (sameEntry(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace dw::platform::linux_backend
