#include "platform/linux/scan_log_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace dw::platform::linux_backend {

namespace {

bool WritableFolder(const std::string& folder) {
  struct stat st {};
  return !folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         ::access(folder.c_str(), W_OK) == 0;
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    return user->pw_dir;
  }
  return "/";
}

std::string DataFolder() {
  // Relative values are ignored, as the base-directory convention asks.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    return data;
  }
  return HomeFolder() + "/.local/share";
}

// mkdir -p; a failure shows later when the history cannot be appended.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) return;
  }
}

}  // namespace

std::string ApplicationFolder() {
  char buffer[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string exe(buffer, static_cast<std::size_t>(n));
  const auto slash = exe.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string ScanLogPath(const std::string& applicationFolder) {
  if (WritableFolder(applicationFolder)) {
    return (applicationFolder.back() == '/' ? applicationFolder : applicationFolder + "/") +
           "scan.log";
  }
  const std::string folder = DataFolder() + "/Quillane/Corvantis Drive Warden Kit";
  MakeFolders(folder);
  return folder + "/scan.log";
}

}  // namespace dw::platform::linux_backend
