/*
 * Presents two autostart folders as the Windows Run keys, with one desktop entry file per value.
 * OpenKey maps a root and key name to a folder and hands out a number for it; the other calls find
 * the folder by that number until CloseKey drops it. Failed system calls pass through StatusOf,
 * which folds errno into the status numbers, and StatusText turns those back into words.
 */
#include "platform/linux/xdg_autostart_registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/linux/user_folders.h"

namespace dw::platform::linux_backend {

namespace {

// Windows numbers for the usual causes; any other errno is kept with the customer bit set.
constexpr std::int32_t kErrnoStatus = 0x20000000;
constexpr std::int32_t kInvalidHandle = 6;
constexpr std::int32_t kInvalidParameter = 87;
// A change asked of the machine-wide folder; outside the errno range.
constexpr std::int32_t kSystemFolder = kErrnoStatus | 0x10000;

// A code without a Windows number keeps its errno in the low bits: EIO, 5 on Linux, becomes
// 0x20000005, which StatusText can take apart again.
std::int32_t StatusOf(int code) {
  switch (code) {
    case ENOENT:
      return reg::kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return reg::kAccessDenied;
    default:
      return kErrnoStatus | code;
  }
}

// Key names compare without regard to case, as in the Windows registry, and trailing backslashes
// do not count.
bool IsRunKey(std::string name) {
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!name.empty() && name.back() == '\\') name.pop_back();
  return name == "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN";
}

// A value name becomes a file name in the folder: nothing that leaves it.
bool IsFileName(const std::string& name) {
  // A null character would end the path early at c_str(), so the call would reach a file of
  // another name.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Desktop entry string escapes for what the quoting leaves.
std::string EscapeString(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// The whole command line is taken as one program path, so spaces in it stay inside the quotes.
// Outer quotes go only as a pair, and the path is then quoted afresh.
std::string DesktopExec(const std::string& commandLine) {
  std::string program = commandLine;
  if (program.size() >= 2 && program.front() == '"' && program.back() == '"') {
    program = program.substr(1, program.size() - 2);
  }
  // Inside double quotes, ", `, $ and \ take a backslash; % is doubled as it starts field codes.
  std::string quoted = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
    if (c == '%') quoted += '%';
  }
  quoted += '"';
  // Quoting comes first and string escaping second, as a reader undoes them in the opposite order.
  // A path /a$b is quoted as "/a\$b" and ends up as "/a\\$b".
  return EscapeString(quoted);
}

XdgAutostartRegistry::XdgAutostartRegistry()
    : XdgAutostartRegistry(
          [] {
            const char* value = std::getenv("XDG_CONFIG_DIRS");
            const std::string dirs = value != nullptr && value[0] == '/' ? value : "/etc/xdg";
            // Without a colon, find gives npos and substr keeps the whole text;
            // "/etc/xdg:/opt/xdg" gives "/etc/xdg/autostart".
            return dirs.substr(0, dirs.find(':')) + "/autostart";
          }(),
          ConfigHome() + "/autostart") {}

XdgAutostartRegistry::XdgAutostartRegistry(std::string machineFolder, std::string userFolder)
    : machine_(std::move(machineFolder)), user_(std::move(userFolder)) {}

std::int32_t XdgAutostartRegistry::OpenKey(std::uint32_t root, const std::string& keyName,
                                           std::uint32_t access, RegistryKey& key) {
  // Handles count up from 1, so 0 tells the caller that nothing was opened.
  key = 0;
  if (!IsRunKey(keyName)) return reg::kFileNotFound;
  std::string folder;
  if (root == reg::kHkeyLocalMachine) {
    folder = machine_;
  } else if (root == reg::kHkeyCurrentUser) {
    folder = user_;
  } else {
    return reg::kFileNotFound;
  }
  // Any access bit beyond kQueryValue counts as a wish to write.
  const bool wantsWrite = (access & ~reg::kQueryValue) != 0;
  if (wantsWrite) {
    // Refused before create_directories, so a request to write never makes the machine-wide
    // folder.
    if (root == reg::kHkeyLocalMachine) return kSystemFolder;
    // The per-user folder is made on demand, as desktops do.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return StatusOf(error.value());
    // create_directories reports no error for a folder that already exists, so write permission is
    // tested apart. For reading, search permission is enough, because entries are looked up by
    // name and the folder is never listed.
    if (::access(folder.c_str(), W_OK) != 0) return StatusOf(errno);
  } else if (::access(folder.c_str(), X_OK) != 0) {
    return StatusOf(errno);
  }
  key = next_++;
  open_[key] = folder;
  return reg::kSuccess;
}

// An existing entry of the same name is replaced as a whole. The old file stays in place until the
// rename, so a failure before that leaves it as it was.
std::int32_t XdgAutostartRegistry::SetValue(RegistryKey key, const std::string& valueName,
                                            std::uint32_t type, const std::string& data) {
  const auto found = open_.find(key);
  if (found == open_.end()) return kInvalidHandle;
  if (type != reg::kRegSz || !IsFileName(valueName)) return kInvalidParameter;
  const std::string file = found->second + "/" + valueName + ".desktop";
  const std::string text = "[Desktop Entry]\nType=Application\nName=" + EscapeString(valueName) +
                           "\nExec=" + DesktopExec(data) +
                           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  // Written beside and renamed over, so a logon never meets half an entry.
  // A new file only, never one reached through a link planted under its name.
  const std::string temporary = file + ".tmp";
  // A leftover from an interrupted write would make O_EXCL fail below, so it goes first; ENOENT
  // just means there was none.
  if (::unlink(temporary.c_str()) != 0 && errno != ENOENT) return StatusOf(errno);
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return StatusOf(errno);
  const ssize_t written = ::write(fd, text.data(), text.size());
  // Saved at once, because close may overwrite errno.
  const int writeError = errno;
  // close stands first in the condition so that it runs whatever write returned. A short write
  // sets no errno, so it is reported as EIO, as is a failed close after a full write.
  if (::close(fd) != 0 || written != static_cast<ssize_t>(text.size())) {
    const int code = written < 0 ? writeError : EIO;
    ::unlink(temporary.c_str());
    return StatusOf(code);
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    // The unlink that follows may change errno, so the cause is kept first.
    const int code = errno;
    ::unlink(temporary.c_str());
    return StatusOf(code);
  }
  return reg::kSuccess;
}

std::int32_t XdgAutostartRegistry::DeleteValue(RegistryKey key, const std::string& valueName) {
  const auto found = open_.find(key);
  if (found == open_.end()) return kInvalidHandle;
  // SetValue stores nothing under such a name, so the value counts as missing rather than as a bad
  // parameter.
  if (!IsFileName(valueName)) return reg::kFileNotFound;
  const std::string file = found->second + "/" + valueName + ".desktop";
  return ::unlink(file.c_str()) == 0 ? reg::kSuccess : StatusOf(errno);
}

std::int32_t XdgAutostartRegistry::CloseKey(RegistryKey key) {
  // The handle holds only a path, so there is nothing else to release; closing it a second time
  // gives kInvalidHandle.
  return open_.erase(key) == 1 ? reg::kSuccess : kInvalidHandle;
}

std::int32_t XdgAutostartRegistry::QueryValue(RegistryKey key, const std::string& valueName) {
  const auto found = open_.find(key);
  if (found == open_.end()) return kInvalidHandle;
  if (!IsFileName(valueName)) return reg::kFileNotFound;
  const std::string file = found->second + "/" + valueName + ".desktop";
  // Only the file's existence is tested, not its contents. access follows links, so a link that
  // leads nowhere counts as missing.
  return ::access(file.c_str(), F_OK) == 0 ? reg::kSuccess : StatusOf(errno);
}

std::string XdgAutostartRegistry::MachineEntryNote(const std::string& /*valueName*/) {
  return StatusText(kSystemFolder);
}

std::string XdgAutostartRegistry::StatusText(std::int32_t status) {
  switch (status) {
    case reg::kFileNotFound:
      return std::strerror(ENOENT);
    case reg::kAccessDenied:
      return std::strerror(EACCES);
    case kInvalidHandle:
      return std::strerror(EBADF);
    case kInvalidParameter:
      return std::strerror(EINVAL);
    // This status carries the errno bit too, so it needs its own case ahead of the default, which
    // would pass 0x10000 to strerror.
    case kSystemFolder:
      return "An entry in " + machine_ +
             " starts the program at every user's login. That folder belongs to the system and "
             "this program only reads it; remove the entry there by hand.";
    default:
      // Undoes StatusOf: 0x2000001C gives 28, which is ENOSPC on Linux.
      if ((status & kErrnoStatus) != 0) return std::strerror(status & ~kErrnoStatus);
      return "Status " + std::to_string(status);
  }
}

}  // namespace dw::platform::linux_backend
