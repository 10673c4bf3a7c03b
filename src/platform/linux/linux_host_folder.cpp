#include "platform/linux/linux_host_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/linux/dos_attributes.h"
#include "platform/linux/errno_error.h"
#include "platform/linux/fd_writer.h"
#include "platform/linux/linux_root_entries.h"
#include "platform/linux/scoped_fd.h"
#include "platform/windows_names.h"

namespace dw::platform::linux_backend {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
};

Identity IdentityOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowErrno();
  return {st.st_dev, st.st_ino};
}

// Removes `name` of `parent` and, for a folder, all it holds; the folder is entered through its
// own descriptor, so a folder swapped for a link meanwhile is never followed, and another file
// system mounted on one is never entered.
void RemoveIn(int parent, const std::string& name) {
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) ThrowErrno();
  if (S_ISDIR(st.st_mode)) {
    ScopedFd fd(::openat(parent, name.c_str(), kFolderFlags));
    if (!fd.Valid()) ThrowErrno();
    const Identity id = IdentityOf(fd.Get());
    if (id.device != IdentityOf(parent).device || id.device != st.st_dev || id.inode != st.st_ino) {
      throw ErrnoError(EBUSY);
    }
    std::vector<std::string> names;
    {
      const int listed = ::dup(fd.Get());
      if (listed < 0) ThrowErrno();
      DIR* dir = ::fdopendir(listed);
      if (dir == nullptr) {
        ::close(listed);
        ThrowErrno();
      }
      for (;;) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (d == nullptr) break;
        const std::string entry = d->d_name;
        if (entry != "." && entry != "..") names.push_back(entry);
      }
      const int error = errno;
      ::closedir(dir);
      if (error != 0) throw ErrnoError(error);
    }
    for (const std::string& entry : names) RemoveIn(fd.Get(), entry);
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) ThrowErrno();
  } else if (::unlinkat(parent, name.c_str(), 0) != 0) {
    ThrowErrno();
  }
}

// One held folder, and where it was reached: its parent's folder and its name there. The folder
// opened by path has no parent.
struct Held {
  Held(ScopedFd held, std::shared_ptr<const Held> above, std::string as)
      : fd(std::move(held)),
        parent(std::move(above)),
        name(std::move(as)),
        id(IdentityOf(fd.Get())) {}

  // Each folder from this one up to the one opened by path is still the entry its parent holds
  // under its name: none moved away, none replaced by a link or another folder.
  void CheckInPlace() const {
    for (const Held* at = this; at->parent; at = at->parent.get()) {
      struct stat st {};
      if (::fstatat(at->parent->fd.Get(), at->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISDIR(st.st_mode) || st.st_dev != at->id.device || st.st_ino != at->id.inode) {
        throw PlatformError("The folder \"" + at->name +
                            "\" was moved or replaced by another program meanwhile.");
      }
    }
  }

  ScopedFd fd;
  std::shared_ptr<const Held> parent;
  std::string name;
  Identity id;
};

class LinuxHostFolder : public HostFolder {
 public:
  explicit LinuxHostFolder(std::shared_ptr<const Held> held) : held_(std::move(held)) {}

  std::unique_ptr<HostFolder> MakeFolder(const std::string& name) override {
    CheckInPlace();
    if (::mkdirat(held_->fd.Get(), name.c_str(), 0777) != 0) ThrowErrno();
    return Open(name);
  }

  std::unique_ptr<HostFolder> OpenFolder(const std::string& name) override {
    CheckInPlace();
    return Open(name);
  }

  std::unique_ptr<FileWriter> CreateFile(const std::string& name) override {
    CheckInPlace();
    ScopedFd fd(::openat(held_->fd.Get(), name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.Valid()) ThrowErrno();
    CheckInPlace();
    return std::make_unique<FdWriter>(std::move(fd));
  }

  void MakeLink(const std::string& name, const std::string& target) override {
    CheckInPlace();
    if (::symlinkat(target.c_str(), held_->fd.Get(), name.c_str()) != 0) ThrowErrno();
    CheckInPlace();
  }

  void SetLastWrite(const std::string& name, std::int64_t seconds) override {
    CheckInPlace();
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
    if (::utimensat(held_->fd.Get(), name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) ThrowErrno();
  }

  void SetAttributes(const std::string& name, std::uint32_t attributes) override {
    CheckInPlace();
    const int fd = held_->fd.Get();
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) ThrowErrno();
    if (S_ISLNK(st.st_mode)) return;
    // Through the same channels a scan reads them by, so that the drive shows them again.
    const std::string path = root_entries::ProcPath(fd, name);
    const EntryRef entry{fd, name.c_str(), path, name, S_ISDIR(st.st_mode), false, st.st_mode};
    // A new entry has no word of its own yet: the first channel the file system takes is used.
    for (AttributeChannel channel = ChannelForFd(fd);; channel = NextChannel(channel)) {
      try {
        return WriteDosAttributes(channel, entry, attributes);
      } catch (const ErrnoError& e) {
        const bool unsupported = e.Code() == ENOTSUP || e.Code() == EOPNOTSUPP;
        if (!unsupported) throw;
        if (channel == AttributeChannel::kPosix || channel == AttributeChannel::kNone) return;
      }
    }
  }

  void Rename(const std::string& from, const std::string& to) override {
    CheckInPlace();
    const int fd = held_->fd.Get();
    if (::renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0) return;
    // Some file systems (vfat, exfat and FUSE ones among them) do not take the flag: ask first.
    if (errno != EINVAL && errno != ENOSYS) ThrowErrno();
    if (Exists(to)) throw ErrnoError(EEXIST);
    if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0) ThrowErrno();
  }

  bool Exists(const std::string& name) override {
    struct stat st {};
    return ::fstatat(held_->fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
  }

  void RemoveTree(const std::string& name) override { RemoveIn(held_->fd.Get(), name); }

  // FAT and exFAT take what Windows takes; every other file system here takes any name.
  std::string ValidName(const std::string& name) override {
    constexpr long kFat = 0x4d44, kExfat = 0x2011BAB0;
    struct statfs fs {};
    if (::fstatfs(held_->fd.Get(), &fs) != 0) ThrowErrno();
    const long type = static_cast<long>(fs.f_type);
    return type == kFat || type == kExfat ? WindowsValidName(name) : name;
  }

  void Flush() override {
    // One call for a whole tree: its file system writes back everything and reports any write
    // it could not complete.
    if (::syncfs(held_->fd.Get()) != 0) ThrowErrno();
  }

 private:
  std::unique_ptr<HostFolder> Open(const std::string& name) {
    ScopedFd fd(::openat(held_->fd.Get(), name.c_str(), kFolderFlags));
    if (!fd.Valid()) {
      if (errno == ELOOP || errno == ENOTDIR) {
        throw PlatformError("\"" + name + "\" is not a folder but a link or a file.");
      }
      ThrowErrno();
    }
    return std::make_unique<LinuxHostFolder>(std::make_shared<Held>(std::move(fd), held_, name));
  }

  void CheckInPlace() const { held_->CheckInPlace(); }

  std::shared_ptr<const Held> held_;
};

}  // namespace

std::unique_ptr<HostFolder> OpenHostFolder(const std::string& path) {
  ScopedFd fd(::open(path.c_str(), kFolderFlags));
  if (!fd.Valid()) ThrowErrno();
  return std::make_unique<LinuxHostFolder>(
      std::make_shared<Held>(std::move(fd), nullptr, std::string()));
}

}  // namespace dw::platform::linux_backend
