#include "platform/linux/scan_log_location.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/linux/user_folders.h"

namespace dw::platform::linux_backend {

namespace {

// Where packages and the system put programs and data; a copy found there is installed.
constexpr std::array<std::string_view, 16> kSystemFolders = {
    "/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt",
    "/etc", "/var", "/boot", "/srv", "/snap",  "/app",   "/nix",    "/gnu"};

bool InSystemFolder(const std::string& path) {
  if (path == "/") return true;
  for (const std::string_view folder : kSystemFolders) {
    // The prefix must end at a slash or at the end of the path: "/usr/bin" is inside "/usr",
    // "/usrdata" is not.
    if (path.compare(0, folder.size(), folder) == 0 &&
        (path.size() == folder.size() || path[folder.size()] == '/')) {
      return true;
    }
  }
  return false;
}

// mkdir -p; a failure shows later when the history cannot be appended.
void MakeFolders(const std::string& path) {
  // For "/home/u/x" this makes "/home", "/home/u" and "/home/u/x". In the last round slash is
  // npos, so substr takes the whole path and the loop ends.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

// Appends to `text` rather than replacing it, so two calls in a row join two files.
bool ReadWhole(const std::string& path, std::string& text) {
  // A symbolic link as the last part fails with ELOOP, even one put there after the caller's
  // lstat.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  const int readError = errno;
  ::close(fd);
  // close may change errno, and the caller prints the reason the read failed.
  errno = readError;
  return n == 0;
}

// A new file only: a leftover of an earlier try goes first (the name itself, a link as a link),
// and whatever takes the name meanwhile makes the write fail, never written through.
bool WriteWhole(const std::string& path, const std::string& text) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const int writeError = errno;
  if (::close(fd) != 0) return false;
  errno = writeError;
  return done == text.size();
}

// Moves this user's older history from beside the program to `target`. Every step that fails
// leaves both files as they were and says so: the next start tries again.
void MoveOlderHistory(const std::string& applicationFolder, const std::string& target) {
  const std::string older = applicationFolder + "/scan.log";
  struct stat st {};
  if (::lstat(older.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    return;  // none, or someone else's: not this user's history
  }
  // Prints the current errno, so it must run before the clean-up calls, which could change it.
  const auto fail = [&](const char* what) {
    std::fprintf(stderr, "drivewarden: the older scan history %s was not moved to %s (%s: %s).\n",
                 older.c_str(), target.c_str(), what, std::strerror(errno));
  };
  // Only a history that can be taken away is moved; else a cleared history would come back.
  if (::access(applicationFolder.c_str(), W_OK) != 0) return fail("its folder is read-only");
  std::string merged;
  if (!ReadWhole(older, merged)) return fail("reading it");
  // Without a line end here, the last older line and the first newer one would run together.
  if (!merged.empty() && merged.back() != '\n') merged += "\r\n";
  // A target that does not exist yet is no failure: the older lines are then the whole history.
  if (!ReadWhole(target, merged) && errno != ENOENT) return fail("reading the newer history");
  // Lies in the target's folder, so the rename stays within one file system and replaces the
  // target in one step.
  const std::string temporary = target + ".moving";
  if (!WriteWhole(temporary, merged)) {
    fail("writing");
    ::unlink(temporary.c_str());
    return;
  }
  // Goes before the rename: if the removal fails, the target is still unchanged, and the next
  // start does not merge the same lines a second time.
  if (::unlink(older.c_str()) != 0) {
    fail("removing it");
    ::unlink(temporary.c_str());
    return;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    fail("renaming the merged history; its lines are in the .moving file");
  }
}

}  // namespace

std::string ApplicationFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length must come from its result.
  std::string exe(buffer, static_cast<std::size_t>(n));
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : exe.substr(0, slash);
}

bool IsPortableFolder(const std::string& folder) {
  if (folder.empty()) return false;
  char resolved[PATH_MAX];
  // Links are resolved first, so a link in the home folder that leads into /opt is judged as /opt.
  if (::realpath(folder.c_str(), resolved) == nullptr) return false;
  struct stat st {};
  return !InSystemFolder(resolved) && ::stat(resolved, &st) == 0 && S_ISDIR(st.st_mode) &&
         st.st_uid == ::geteuid() && ::access(resolved, W_OK) == 0;
}

std::string ScanLogPath(const std::string& applicationFolder) {
  std::string folder = applicationFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (IsPortableFolder(folder)) return (folder == "/" ? "" : folder) + "/scan.log";
  const std::string dataFolder = DataHome() + "/Quillane/Corvantis Drive Warden Kit";
  // Another user's folder is never written in: the start refuses it (ForeignUserFolder).
  if (ForeignFolder(dataFolder)) return dataFolder + "/scan.log";
  MakeFolders(dataFolder);
  const std::string path = dataFolder + "/scan.log";
  char resolved[PATH_MAX];
  if (!folder.empty() && ::realpath(folder.c_str(), resolved) != nullptr &&
      dataFolder != resolved) {
    MoveOlderHistory(folder, path);
  }
  return path;
}

}  // namespace dw::platform::linux_backend
