/*
 * Carries out host file operations by path, each with one system call or a short run of them, and
 * turns failures into exceptions except in the yes-or-no queries. The class keeps no state between
 * calls: an opened descriptor is either closed on return or moved into the reader, writer or hold
 * that is returned, and lives as long as that object. CreateFolders and Rename rely on IsFolder
 * and Exists, which look at a link itself.
 */
#include "platform/linux/linux_host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/errno_error.h"
#include "platform/linux/fd_writer.h"
#include "platform/linux/linux_host_folder.h"
#include "platform/linux/scoped_fd.h"

namespace dw::platform::linux_backend {

namespace {

class FdReader : public FileReader {
 public:
  explicit FdReader(ScopedFd fd) : fd_(std::move(fd)) {}
  // May return fewer bytes than asked; 0 for a nonzero size means the end of the file. A read
  // interrupted by a signal is simply repeated.
  std::size_t Read(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_.Get(), buffer, size);
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) ThrowErrno();
    }
  }

 private:
  ScopedFd fd_;
};

// Called by nftw for each entry. FTW_DP marks a folder whose contents were already visited, so
// rmdir finds it empty. A nonzero return stops the walk and becomes nftw's result, which is how
// the errno reaches RemoveTree.
int RemoveOne(const char* path, const struct stat* /*st*/, int type, FTW* /*ftw*/) {
  const int result = type == FTW_DP ? ::rmdir(path) : ::unlink(path);
  return result == 0 ? 0 : errno;
}

}  // namespace

std::string LinuxHostFiles::Join(const std::string& folder, const std::string& name) const {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A link whose target is gone still counts as existing, since its name is taken.
bool LinuxHostFiles::Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool LinuxHostFiles::IsFolder(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The umask is taken off the mode: 0777 under umask 022 gives 0755. A folder that already exists
// is an error here, unlike in CreateFolders.
void LinuxHostFiles::CreateFolder(const std::string& path, bool privateFolder) {
  if (::mkdir(path.c_str(), privateFolder ? 0700 : 0777) != 0) ThrowErrno();
}

void LinuxHostFiles::CreateFolders(const std::string& path) {
  // Creates each prefix in turn: "/a/b" tries "/a", then "/a/b". The search starts at 1 so that a
  // leading slash does not yield an empty first part.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) ThrowErrno();
    if (slash == std::string::npos) break;
  }
  // EEXIST is also what mkdir gives when a file has the name, so the end result is checked. An
  // empty path ends here too.
  if (!IsFolder(path)) throw ErrnoError(ENOTDIR);
}

std::unique_ptr<FileWriter> LinuxHostFiles::CreateFile(const std::string& path, bool inert) {
  // O_EXCL refuses a name already in use, even by a link, so nothing existing is overwritten.
  ScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     inert ? 0600 : 0666));
  if (!fd.Valid()) ThrowErrno();
  return std::make_unique<FdWriter>(std::move(fd));
}

std::unique_ptr<FileReader> LinuxHostFiles::OpenFile(const std::string& path) {
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.Valid()) ThrowErrno();
  return std::make_unique<FdReader>(std::move(fd));
}

void LinuxHostFiles::Rename(const std::string& from, const std::string& to) {
  // With the flag, the kernel checks the target and renames in one step, and a taken name fails
  // with EEXIST.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  // Some file systems (vfat, exfat and FUSE ones among them) do not take the flag: ask first.
  if (errno != EINVAL && errno != ENOSYS) ThrowErrno();
  if (Exists(to)) throw ErrnoError(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowErrno();
}

std::vector<std::string> LinuxHostFiles::List(const std::string& folder) {
  ScopedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.Valid()) ThrowErrno();
  DIR* dir = ::fdopendir(fd.Get());
  if (dir == nullptr) ThrowErrno();
  fd.Release();
  std::vector<std::string> names;
  for (;;) {
    errno = 0;
    const dirent* d = ::readdir(dir);
    if (d == nullptr) break;
    const std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  // Saved before closedir can change it. Zero means the end was reached; otherwise the names
  // gathered so far are dropped and the error is thrown.
  const int error = errno;
  ::closedir(dir);
  if (error != 0) throw ErrnoError(error);
  return names;
}

void LinuxHostFiles::RemoveTree(const std::string& path) {
  // Depth first, links as themselves, never into another mount, with few open descriptors.
  const int result = ::nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  // A negative result is nftw's own failure, with the reason in errno; a positive one is the errno
  // that RemoveOne returned.
  if (result < 0) ThrowErrno();
  if (result > 0) throw ErrnoError(result);
}

void LinuxHostFiles::Flush(const std::string& path) {
  // The descriptor only tells syncfs which file system is meant, so a file or a folder will do.
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.Valid()) ThrowErrno();
  // One call for a whole tree: its file system writes back everything and reports any write
  // it could not complete, where a call per file would make keeping a large tree slow.
  if (::syncfs(fd.Get()) != 0) ThrowErrno();
}

namespace {

class FlockHold : public FolderHold {
 public:
  explicit FlockHold(ScopedFd fd) : fd_(std::move(fd)) {}

 private:
  ScopedFd fd_;  // closing it lets the lock go
};

}  // namespace

std::unique_ptr<FolderHold> LinuxHostFiles::HoldFolder(const std::string& path) {
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // LOCK_NB makes a folder held elsewhere fail at once instead of waiting. If the open failed,
  // flock is not called and errno still tells why.
  if (!fd.Valid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) ThrowErrno();
  return std::make_unique<FlockHold>(std::move(fd));
}

// Finds out by trying to take the lock, which is let go when fd closes on return. A flock belongs
// to the open descriptor, so a hold taken by this same process is seen too. A folder that cannot
// be opened counts as held.
bool LinuxHostFiles::FolderHeld(const std::string& path) {
  const ScopedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  return !fd.Valid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0;
}

DiskSpace LinuxHostFiles::FreeSpace(const std::string& path) {
  struct statvfs st {};
  while (::statvfs(path.c_str(), &st) != 0) {
    if (errno != EINTR) ThrowErrno();
  }
  // Block counts are in units of f_frsize, with f_bsize used when that is zero: 1000 available
  // blocks of 4096 give 4096000 bytes. f_bavail leaves out blocks reserved for privileged users.
  const std::uint64_t block = st.f_frsize != 0 ? st.f_frsize : st.f_bsize;
  return {static_cast<std::uint64_t>(st.f_bavail) * block,
          static_cast<std::uint64_t>(st.f_blocks) * block,
          std::max<std::uint64_t>(block, st.f_bsize)};
}

std::unique_ptr<HostFolder> LinuxHostFiles::OpenFolder(const std::string& path) {
  return OpenHostFolder(path);
}

}  // namespace dw::platform::linux_backend
