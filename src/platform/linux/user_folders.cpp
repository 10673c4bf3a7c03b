/*
 * Works out a user's base folders from environment variables, falling back to the password
 * database. DataHome and ConfigHome build on HomeFolder when their own variable is unset or not
 * absolute.
 */
#include "platform/linux/user_folders.h"

#include <pwd.h>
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

}  // namespace dw::platform::linux_backend
