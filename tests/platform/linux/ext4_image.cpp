/*
 * Gives tests real mounts: an ext4 image on a loop device, a bind mount and a tmpfs. Failures are
 * recorded in the object instead of thrown, so a caller has to check the outcome before using the
 * folder. The image is formatted on construction, attached by MountOn and detached by Unmount or
 * Eject, and destructors detach what is still mounted.
 */
#include "platform/linux/ext4_image.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dw::testing {

namespace {

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

std::string Ext4Image::SkipReason() {
  if (::geteuid() != 0) return "mounting a loop device needs root";
  if (::access("/dev/loop-control", F_OK) != 0) return "no /dev/loop-control: no loop devices";
  // The sbin folders are added because an ordinary PATH may lack them, which would hide an
  // installed mkfs.ext4.
  if (!Run("PATH=$PATH:/usr/sbin:/sbin command -v mkfs.ext4")) {
    return "mkfs.ext4 (package e2fsprogs) is not installed";
  }
  return {};
}

Ext4Image::Ext4Image(const std::string& imageFolder)
    : image_((imageFolder.empty() ? folder_.Path() : imageFolder) + "/ext4.img") {
  // The file must have its size before formatting, and -F makes mkfs accept a regular file without
  // asking.
  if (!Run("truncate -s 16M " + Quoted(image_) + " && PATH=$PATH:/usr/sbin:/sbin mkfs.ext4 -q -F " +
           Quoted(image_))) {
    error_ = "mkfs.ext4 failed";
  }
}

Ext4Image::~Ext4Image() {
  Unmount();
}

bool Ext4Image::MountOn(const std::string& folder) {
  // error_ is not reset by a later success, so a failed format, mount or eject blocks further
  // mounts of this object.
  if (!error_.empty()) return false;
  if (!Run("mount -o loop,user_xattr " + Quoted(image_) + " " + Quoted(folder))) {
    error_ = "mount -o loop failed";
    return false;
  }
  mountedOn_ = folder;
  return true;
}

// Detaches lazily: the folder is freed at once even while files on it are open.
void Ext4Image::Unmount() {
  if (mountedOn_.empty()) return;
  ::umount2(mountedOn_.c_str(), MNT_DETACH);
  mountedOn_.clear();
}

bool Ext4Image::Eject() {
  if (mountedOn_.empty()) return true;
  // Without MNT_DETACH a busy file system refuses; mountedOn_ then stays set, so the destructor
  // can still detach it.
  if (::umount2(mountedOn_.c_str(), 0) != 0) {
    error_ = std::string("umount: ") + std::strerror(errno);
    return false;
  }
  mountedOn_.clear();
  return true;
}

BindMount::BindMount(const std::string& source, const std::string& target) : target_(target) {
  mounted_ = ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

BindMount::~BindMount() {
  if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
}

TmpfsMount::TmpfsMount(const std::string& target, const std::string& size) : target_(target) {
  // A size of "4m" becomes the mount option "size=4m", which caps what the file system can hold.
  mounted_ = ::mount("tmpfs", target.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  if (!mounted_) error_ = "no tmpfs can be mounted here: " + std::string(std::strerror(errno));
}

TmpfsMount::~TmpfsMount() {
  if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
}

}  // namespace dw::testing
