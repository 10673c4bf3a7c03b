/*
 * Builds the path of the kept-item store under the first usable data folder, trying the
 * environment before the password database.
 */
#include "platform/linux/kept_store_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace dw::platform::linux_backend {

std::string KeptStoreFolder() {
  std::string data;
  // Relative values are ignored, as the base-directory convention asks.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    data = std::string(home) + "/.local/share";
  } else if (const passwd* user = ::getpwuid(::getuid());
             user != nullptr && user->pw_dir != nullptr) {
    data = std::string(user->pw_dir) + "/.local/share";
  } else {
    data = "/.local/share";
  }
  // Each branch above leaves at least one character, so back() is valid; an XDG_DATA_HOME of
  // "/data/" keeps its single slash.
  if (data.back() != '/') data += '/';
  return data + "Quillane/Corvantis Drive Warden Kit/Kept";
}

}  // namespace dw::platform::linux_backend
