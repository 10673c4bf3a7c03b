#include "platform/linux/linux_file_system.h"
#include "platform/linux/append_lock.h"
#include "platform/name_folding.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include "platform/linux/errno_error.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/linux/scoped_fd.h"

namespace dw::platform::linux_backend {

namespace {

// An open directory read as a snapshot, so removals during a pass cannot disturb the listing.
class Directory {
 public:
  Directory(int dirFd, const char* at, int extraFlags = 0) {
    ScopedFd fd(::openat(dirFd, at, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags));
    if (!fd.Valid()) ThrowErrno();
    dir_ = ::fdopendir(fd.Get());
    if (dir_ == nullptr) ThrowErrno();
    // From here closedir closes the descriptor, so ScopedFd must give it up or it would be closed
    // twice. Until fdopendir succeeds, ScopedFd still owns it and closes it when the constructor
    // throws.
    fd.Release();
  }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() { ::closedir(dir_); }

  int Fd() const { return ::dirfd(dir_); }

  // Calls visit(name, entry) for every entry but "." and "..", in the order the file system
  // yields them. Nothing is copied, so a pass over a large folder that keeps few names is cheap.
  template <class Visit>
  void Each(Visit&& visit) {
    for (;;) {
      // readdir returns null both at the end and on an error, and only errno tells them apart. It
      // is cleared before each call because visit may have left a value in it.
      errno = 0;
      const dirent* d = ::readdir(dir_);
      if (d == nullptr) {
        if (errno != 0) ThrowErrno();
        return;
      }
      const char* name = d->d_name;
      // Only the exact names "." and ".." are skipped; ".a" and "..." are ordinary entries and
      // reach visit.
      if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
      visit(std::string_view(name), *d);
    }
  }

  // The entry's type, looked up without following links where the listing does not say.
  unsigned char TypeOf(const dirent& d) const {
    if (d.d_type != DT_UNKNOWN) return d.d_type;
    struct stat st {};
    // An entry that cannot be looked up, for example one removed meanwhile, stays DT_UNKNOWN:
    // ListSubfolders leaves it out and ListFiles still lists it.
    if (::fstatat(Fd(), d.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    return S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
  }

 private:
  DIR* dir_ = nullptr;
};

// A trailing slash would make lstat follow a link to a folder, and would leave BaseName empty.
// "/mnt/a//" becomes "/mnt/a", while "/" stays as it is.
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string BaseName(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/mnt/a" gives "/mnt", "/a" gives "/", and a bare "a" gives ".", so the result can be opened as
// a folder in each case.
std::string ParentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Describes a link itself, which lets the attribute calls recognise one; Stat below describes what
// the link points to.
struct stat LStat(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) ThrowErrno();
  return st;
}

struct stat Stat(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) ThrowErrno();
  return st;
}

}  // namespace

LinuxFileSystem::LinuxFileSystem(PathMapper mapper) : mapper_(std::move(mapper)) {}

// The one place where core paths become host paths.
std::string LinuxFileSystem::HostPath(const std::string& corePath) const {
  // An empty std::function throws when called, so the mapper is tested first.
  if (mapper_) {
    if (auto mapped = mapper_(corePath)) return *mapped;
  }
  return corePath;
}

std::unique_ptr<OpenedRoot> LinuxFileSystem::OpenRoot(const std::string& root) {
  return std::make_unique<LinuxOpenedRoot>(HostPath(root));
}

// The path is used only the first time a device is seen. When statfs fails, kPosix is chosen and
// remembered like a detected channel.
AttributeChannel LinuxFileSystem::ChannelOf(dev_t device, const std::string& hostPath) {
  if (const auto found = channels_.find(device); found != channels_.end()) return found->second;
  struct statfs info {};
  const AttributeChannel channel = ::statfs(hostPath.c_str(), &info) == 0
                                       ? ChannelForFsType(static_cast<long>(info.f_type))
                                       : AttributeChannel::kPosix;
  channels_[device] = channel;
  return channel;
}

std::vector<FolderEntry> LinuxFileSystem::ListSubfolders(const std::string& folder) {
  const std::string host = HostPath(folder);
  Directory dir(AT_FDCWD, host.c_str());
  std::vector<FolderEntry> folders;
  dir.Each([&](std::string_view name, const dirent& d) {
    if (dir.TypeOf(d) == DT_DIR) folders.push_back({std::string(name), std::nullopt, {}});
  });
  return folders;
}

std::vector<FolderEntry> LinuxFileSystem::ListFiles(const std::string& folder) {
  const std::string host = HostPath(folder);
  Directory dir(AT_FDCWD, host.c_str());
  struct stat st {};
  // The device is read from the open descriptor, so the channel belongs to the folder being listed
  // even if the path changes meanwhile.
  if (::fstat(dir.Fd(), &st) != 0) ThrowErrno();
  AttributeChannel channel = ChannelOf(st.st_dev, host);

  std::vector<FolderEntry> files;
  dir.Each([&](std::string_view name, const dirent& d) {
    const unsigned char type = dir.TypeOf(d);
    // Everything but a folder is listed here, including links, devices and entries of unknown
    // type.
    if (type == DT_DIR) return;
    FolderEntry entry{std::string(name), std::nullopt, {}};
    const std::string path = Join(host, entry.name);
    try {
      // The channel is a local copy, so stepping down to the next one lasts for this listing and
      // leaves channels_ unchanged.
      const AttributeReading reading = ReadDosAttributes(
          channel, {dir.Fd(), entry.name.c_str(), path, entry.name, false, type == DT_LNK, {}});
      // Unknown attributes stay empty, without an error: there is nothing to report.
      if (reading.servedBy != AttributeChannel::kNone) entry.attributes = reading.value;
      // A channel the whole file system lacks is not tried again for the next entries.
      if (reading.startUnsupported) channel = NextChannel(channel);
    } catch (const PlatformError& error) {
      // The failure stays with this entry, which is still listed without attributes, so one
      // unreadable file does not end the whole listing.
      entry.attributeError = error.what();
    }
    files.push_back(std::move(entry));
  });
  return files;
}

std::uint32_t LinuxFileSystem::GetAttributes(const std::string& path) {
  const std::string host = StripTrailingSlashes(HostPath(path));
  const struct stat st = LStat(host);
  const std::string name = BaseName(host);
  // The type and mode come from the LStat above. Unlike in ListFiles, a failure reaches the caller
  // as an exception.
  return ReadDosAttributes(ChannelOf(st.st_dev, host),
                           {AT_FDCWD, host.c_str(), host, name, S_ISDIR(st.st_mode),
                            S_ISLNK(st.st_mode), st.st_mode})
      .value;
}

void LinuxFileSystem::SetAttributes(const std::string& path, std::uint32_t attributes) {
  const std::string host = StripTrailingSlashes(HostPath(path));
  const struct stat st = LStat(host);
  // A link's own attributes are part of how some file systems store it (ntfs-3g keeps its
  // links as system files); changing them would damage the link, and it is removed as it is.
  if (S_ISLNK(st.st_mode)) return;
  const std::string name = BaseName(host);
  RewriteDosAttributes(
      ChannelOf(st.st_dev, host),
      {AT_FDCWD, host.c_str(), host, name, S_ISDIR(st.st_mode), S_ISLNK(st.st_mode), st.st_mode},
      attributes);
}

// False only when the folder opens and no channel serves it; a root that cannot be opened counts
// as readable here.
bool LinuxFileSystem::AttributesReadable(const std::string& root) {
  ScopedFd fd(::open(HostPath(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return !fd.Valid() || ChannelForFd(fd.Get()) != AttributeChannel::kNone;
}

std::vector<std::string> LinuxFileSystem::FindFiles(const std::string& folder,
                                                    const std::string& name) {
  const std::string host = HostPath(folder);
  Directory dir(AT_FDCWD, host.c_str());
  std::vector<std::string> found;
  dir.Each([&](std::string_view entry, const dirent& d) {
    if (platform::SameNameIgnoringCase(entry, name) && dir.TypeOf(d) != DT_DIR)
      found.emplace_back(entry);
  });
  return found;
}

// The entry's folder is held open and the entry reached by its own name there, as in a scan.
void LinuxFileSystem::RemoveFile(const std::string& path) {
  // Stripping comes before the split: "/mnt/a/" must give the parent "/mnt" and the name "a", not
  // "/mnt/a" and an empty name.
  const std::string host = StripTrailingSlashes(HostPath(path));
  LinuxOpenedRoot(ParentOf(host)).RemoveFile(BaseName(host));
}

void LinuxFileSystem::RemoveFolderTree(const std::string& path) {
  const std::string host = StripTrailingSlashes(HostPath(path));
  LinuxOpenedRoot(ParentOf(host)).RemoveFolderTree(BaseName(host));
}

// Unlinks by path without opening the parent folder. A link is removed itself, not its target, and
// a folder is refused with an error.
void LinuxFileSystem::DeleteFile(const std::string& path) {
  if (::unlink(HostPath(path).c_str()) != 0) ThrowErrno();
}

// Whole seconds since the Unix epoch, with the fraction dropped. A link is followed, so the time
// is its target's.
std::int64_t LinuxFileSystem::LastWriteTime(const std::string& path) {
  return static_cast<std::int64_t>(Stat(HostPath(path)).st_mtim.tv_sec);
}

std::int64_t LinuxFileSystem::FileLength(const std::string& path) {
  return static_cast<std::int64_t>(Stat(HostPath(path)).st_size);
}

std::string LinuxFileSystem::ReadWholeText(const std::string& path) {
  ScopedFd fd(::open(HostPath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) ThrowErrno();
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) ThrowErrno();
  // Room for the whole file at once; a file that grows meanwhile is read on.
  std::string text;
  // The size is only a hint for the allocation. The loop ends when read returns 0, so a file that
  // reports size 0 but has content is still read in full.
  text.reserve(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno();
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

void LinuxFileSystem::AppendText(const std::string& path, const std::string& text) {
  // Never through a link: one planted where the file goes would take the lines elsewhere.
  ScopedFd fd(
      ::open(HostPath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.Valid()) ThrowErrno();
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd.Get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno();
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd.Release()) != 0) ThrowErrno();
}

void LinuxFileSystem::AppendLine(const std::string& path, const std::string& line) {
  ScopedFd fd(
      ::open(HostPath(path).c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.Valid()) ThrowErrno();
  LockForAppend(fd.Get());
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) ThrowErrno();
  const off_t size = st.st_size;
  std::string text;
  if (size > 0) {
    char tail[2] = {};
    const off_t want = size >= 2 ? 2 : 1;
    if (::pread(fd.Get(), tail, static_cast<std::size_t>(want), size - want) != want) ThrowErrno();
    if (want < 2 || tail[0] != '\r' || tail[1] != '\n') text = "\r\n";
  }
  text += line + "\r\n";
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd.Get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      // Take back what did get written; the file is as it was before.
      if (done > 0 && ::ftruncate(fd.Get(), size) != 0) ThrowErrno();
      throw ErrnoError(code);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd.Release()) != 0) ThrowErrno();
}

}  // namespace dw::platform::linux_backend
