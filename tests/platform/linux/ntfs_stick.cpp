/*
 * Makes an NTFS image with command-line tools, attaches it to a loop device and mounts it through
 * ntfs-3g. The constructor does the first two steps and MountOn the last; a step that fails leaves
 * its reason in error_. The destructor goes backwards, unmounting before it detaches the device.
 */
#include "platform/linux/ntfs_stick.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace dw::testing {

namespace {

bool Run(const std::string& command) {
  return std::system(("PATH=$PATH:/usr/sbin:/sbin " + command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    ::pclose(pipe);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string Quoted(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

std::string NtfsStick::SkipReason() {
  if (::geteuid() != 0) return "needs root to attach a loop device and mount it";
  for (const char* tool : {"losetup", "mkntfs", "ntfslabel", "ntfs-3g"}) {
    if (!Run(std::string("command -v ") + tool)) return std::string(tool) + " is not installed";
  }
  if (::access("/dev/fuse", F_OK) != 0) return "no /dev/fuse: FUSE is not available here";
  if (::access("/dev/loop-control", F_OK) != 0) return "no /dev/loop-control: no loop devices";
  return {};
}

NtfsStick::NtfsStick(const std::string& label, const std::string& serial) {
  const std::string image = folder_ / "stick.img";
  // mkntfs needs -F because the image is a plain file, not a block device.
  if (!Run("truncate -s 8M " + Quoted(image) + " && mkntfs -q -F -Q -f -L " + Quoted(label) + " " +
           Quoted(image)) ||
      !Run("ntfslabel --new-serial=" + serial + " " + Quoted(image))) {
    error_ = "mkntfs or ntfslabel could not make the image";
    return;
  }
  device_ = Output("losetup -f --show " + Quoted(image) + " 2>/dev/null");
  // Output drops the exit status, so the text decides: "/dev/loop3" passes, an empty answer fails.
  if (device_.rfind("/dev/loop", 0) != 0) {
    error_ = "losetup could not attach the image";
    // Left empty so that the destructor detaches nothing.
    device_.clear();
  }
}

NtfsStick::~NtfsStick() {
  Unmount();
  if (!device_.empty()) Run("losetup -d " + device_);
}

bool NtfsStick::MountOn(const std::string& folder) {
  // error_ is never cleared, so after one failure every later call returns false too.
  if (!error_.empty()) return false;
  if (!Run("ntfs-3g " + device_ + " " + Quoted(folder))) {
    error_ = "ntfs-3g could not mount " + device_;
    return false;
  }
  mountedOn_ = folder;
  return true;
}

void NtfsStick::Unmount() {
  if (mountedOn_.empty()) return;
  // A busy mount refuses the plain umount; -l takes it off the folder at once.
  if (!Run("umount " + Quoted(mountedOn_))) Run("umount -l " + Quoted(mountedOn_));
  mountedOn_.clear();
}

}  // namespace dw::testing
