/*
 * Gives tests real files, links and attributes to work on, plus an NTFS image mounted through
 * shell commands. A ScratchFolder creates a uniquely named folder and deletes it with its contents
 * when destroyed; NtfsMount keeps its image and mount point inside folder_. SkipReason can tell
 * beforehand why a mount would not work, while a mount command that fails sets error_ and leaves
 * mounted_ false.
 */
#include "platform/linux/scratch_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dw::testing {

namespace {

bool Run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// Single quotes keep spaces and $ from the shell, so `s` must not contain a single quote itself.
std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

ScratchFolder::ScratchFolder() : ScratchFolder(DW_SCRATCH_DIR) {}

ScratchFolder::ScratchFolder(const std::string& base) {
  std::string pattern = base + "/scratch-XXXXXX";
  std::filesystem::create_directories(base);
  // mkdtemp needs `base` to exist and replaces the X's in place, so `pattern` then holds the real
  // path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // Folders a test made read-only are opened up so everything can go.
  std::error_code ignored;
  Run("chmod -R u+rwx " + Quoted(path_) + " 2>/dev/null");
  // The error_code overload reports failure without throwing, since an exception leaving a
  // destructor would end the program.
  std::filesystem::remove_all(path_, ignored);
}

std::string NtfsMount::SkipReason() {
  if (::geteuid() != 0) return "mounting with ntfs-3g needs root";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no usable /dev/fuse";
  if (!Run("command -v mkntfs >/dev/null 2>&1 || test -x /usr/sbin/mkntfs || test -x "
           "/sbin/mkntfs")) {
    return "mkntfs (package ntfs-3g) is not installed";
  }
  if (!Run("command -v ntfs-3g >/dev/null 2>&1")) return "ntfs-3g is not installed";
  return {};
}

NtfsMount::NtfsMount() {
  const std::string image = folder_ / "ntfs.img";
  root_ = folder_ / "mnt";
  MakeFolder(root_);
  // -F is needed because the image is a regular file, not a block device.
  if (!Run("truncate -s 8M " + Quoted(image) + " && PATH=$PATH:/usr/sbin:/sbin mkntfs -F -Q -f " +
           Quoted(image) + " >/dev/null 2>&1")) {
    error_ = "mkntfs failed";
    return;
  }
  if (!Run("ntfs-3g " + Quoted(image) + " " + Quoted(root_))) {
    error_ = "ntfs-3g could not mount the image";
    return;
  }
  mounted_ = true;
}

NtfsMount::~NtfsMount() {
  if (!mounted_) return;
  // A mount that is still busy refuses the plain unmount; the lazy one detaches it at once.
  if (!Run("fusermount -u " + Quoted(root_) + " 2>/dev/null")) {
    Run("umount -l " + Quoted(root_) + " 2>/dev/null");
  }
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void MakeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("cannot create " + path);
}

void MakeLink(const std::string& target, const std::string& path) {
  if (::symlink(target.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot link " + path);
}

// lstat does not follow links, so a dangling link still exists.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

void SetNtfsAttributes(const std::string& path, unsigned value) {
  // The bytes go most significant first on any host: 0x26 becomes 00 00 00 26.
  const unsigned char be[4] = {
      static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
      static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
  if (::lsetxattr(path.c_str(), "system.ntfs_attrib_be", be, 4, 0) != 0) {
    throw std::runtime_error("cannot set NTFS attributes of " + path);
  }
}

bool SetDosAttrib(const std::string& path, const std::string& value) {
  if (::lsetxattr(path.c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0) return true;
  // Only a missing xattr support gives false; other errors throw.
  if (errno == ENOTSUP || errno == EOPNOTSUPP) return false;
  throw std::runtime_error("cannot set user.DOSATTRIB of " + path);
}

bool SetDosAttrib(const std::string& path, unsigned value) {
  char text[16];
  // Pads to two digits: 6 gives "0x06".
  std::snprintf(text, sizeof text, "0x%02x", value);
  return SetDosAttrib(path, std::string(text));
}

bool KeepsDosAttrib(const std::string& folder) {
  const std::string probe = folder + "/.dosattrib-probe";
  WriteFile(probe);
  const bool kept = SetDosAttrib(probe, "0x0");
  ::unlink(probe.c_str());
  return kept;
}

std::string DosAttribOf(const std::string& path) {
  char value[256];
  const ssize_t n = ::lgetxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
  // "-" marks an attribute that is absent or unreadable, as distinct from an empty one.
  return n < 0 ? "-" : std::string(value, static_cast<std::size_t>(n));
}

}  // namespace dw::testing
