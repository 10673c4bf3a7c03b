#include "platform/linux/user_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace dw::platform::linux_backend {

namespace {

const char* AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string HomeFolder() {
  if (const char* home = AbsoluteVariable("HOME")) return WithoutTrailingSlash(home);
  // The lookup goes by effective user id, and its result lives in storage that getpwuid reuses, so
  // the path is copied at once.
  if (const passwd* user = ::getpwuid(::geteuid());
      user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
    return WithoutTrailingSlash(user->pw_dir);
  }
  return "/";
}

std::string DataHome() {
  if (const char* data = AbsoluteVariable("XDG_DATA_HOME")) return WithoutTrailingSlash(data);
  const std::string home = HomeFolder();
  // With home "/", plain joining would give "//.local/share".
  return (home == "/" ? "" : home) + "/.local/share";
}

std::string ConfigHome() {
  if (const char* config = AbsoluteVariable("XDG_CONFIG_HOME")) {
    return WithoutTrailingSlash(config);
  }
  const std::string home = HomeFolder();
  return (home == "/" ? "" : home) + "/.config";
}

namespace {

std::string OwnerName(uid_t uid) {
  if (const passwd* user = ::getpwuid(uid); user != nullptr && user->pw_name != nullptr) {
    return user->pw_name;
  }
  return "user " + std::to_string(uid);
}

std::string Parent(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Why the existing folder `path` is not this user's: another owner, or writable by everyone
// without the sticky bit. A link is judged both as itself and by where it leads.
std::optional<std::string> NotOwn(const std::string& path, const struct stat& st) {
  const uid_t me = ::geteuid();
  if (st.st_uid != me) return path + " belongs to " + OwnerName(st.st_uid);
  if (S_ISLNK(st.st_mode)) {
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) return std::nullopt;  // dangling: made, or it fails
    return NotOwn(path, target);
  }
  if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0) {
    return path + " can be written by every user";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ForeignFolder(const std::string& folder) {
  const std::string home = HomeFolder();
  const auto under = [&](const std::string& path) {
    return home != "/" && (path == home || path.starts_with(home + "/"));
  };
  // From the folder up to the home folder, or up to the folder itself when it lies elsewhere.
  bool checkedOne = false;
  std::string path = folder;
  for (;;) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      if (const auto why = NotOwn(path, st)) return why;
      checkedOne = true;
    }
    if (path == "/" || path == home || (!under(path) && checkedOne)) break;
    path = Parent(path);
  }
  if (checkedOne) return std::nullopt;
  // Nothing of it exists yet: what it would be made in must be this user's or root's.
  for (path = Parent(path);; path = Parent(path)) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
      if (st.st_uid == 0 && !S_ISLNK(st.st_mode)) return std::nullopt;
      return NotOwn(path, st);
    }
    if (path == "/") return std::nullopt;
  }
}

std::string ForeignUserFolder() {
  for (const auto& [what, folder] :
       {std::pair{"data", DataHome()}, std::pair{"configuration", ConfigHome()}}) {
    if (const auto why = ForeignFolder(folder)) {
      return std::string("The ") + what + " folder " + folder + " is not yours (" + *why +
             "); nothing is written there. Set HOME to a folder of your own.";
    }
  }
  return {};
}

}  // namespace dw::platform::linux_backend
