#include "platform/linux/linux_opened_root.h"

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/statfs.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/linux/linux_root_entries.h"

namespace dw::platform::linux_backend {

using namespace root_entries;

namespace {

// What the file system under an open folder says of its volume beyond the device: its id (from
// the volume's UUID on ext4, btrfs and xfs) and, on FAT, the volume serial number. Another stick
// mounted from the same device, where the mount id may be given again, differs here.
VolumeMark MarkOf(int fd, AttributeChannel channel) {
  VolumeMark mark;
  struct statfs info {};
  if (::fstatfs(fd, &info) == 0) {
    int id[2] = {};
    static_assert(sizeof id == sizeof info.f_fsid);
    std::memcpy(id, &info.f_fsid, sizeof id);
    mark.fsid = static_cast<std::uint64_t>(static_cast<unsigned>(id[0])) << 32 |
                static_cast<unsigned>(id[1]);
  }
  std::uint32_t serial = 0;
  if (channel == AttributeChannel::kFatIoctl &&
      ::ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0) {
    mark.serial = serial;
  }
  return mark;
}

// The folder `step` names inside `parentFd` again, when it is still the very folder opened
// there; a folder moved, replaced or turned into a link meanwhile is refused.
ScopedFd ReopenStep(int parentFd, const FolderStep& step) {
  ScopedFd fd(::openat(parentFd, step.name.c_str(), kFolderFlags));
  bool same = false;
  if (fd.Valid()) {
    try {
      same = StatFd(fd.Get()).identity.SameAs(step.identity);
    } catch (const PlatformError&) {
      // A folder that cannot be told apart from another one is treated as another one.
    }
  }
  if (!same) {
    throw PlatformError("The folder " + step.name + " was moved or replaced since the scan began.");
  }
  return fd;
}

}  // namespace

bool FolderIdentity::SameAs(const FolderIdentity& other) const {
  if (device != other.device || inode != other.inode) return false;
  return !(mountIdKnown && other.mountIdKnown) || mountId == other.mountId;
}

LinuxOpenedRoot::LinuxOpenedRoot(std::string hostPath) : hostPath_(std::move(hostPath)) {
  while (hostPath_.size() > 1 && hostPath_.back() == '/') hostPath_.pop_back();
  root_ = ScopedFd(::open(hostPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root_.Valid()) ThrowErrno();
  // Told by its absolute path: a kept entry goes back there whatever the current folder is then.
  if (hostPath_.empty() || hostPath_[0] != '/') {
    if (char* absolute = ::realpath(hostPath_.c_str(), nullptr)) {
      hostPath_ = absolute;
      std::free(absolute);
    }
  }
  identity_ = StatFd(root_.Get()).identity;
  channel_ = ChannelForFd(root_.Get());
  mark_ = MarkOf(root_.Get(), channel_);
  volumePath_ = hostPath_;
  volumeIdentity_ = identity_;
}

bool LinuxOpenedRoot::SameVolume() {
  try {
    const Entry now = StatAt(AT_FDCWD, volumePath_.c_str(), 0);
    return now.IsFolder() && now.identity.SameAs(volumeIdentity_);
  } catch (const PlatformError&) {
    return false;
  }
}

void LinuxOpenedRoot::CheckInPlace() {
  if (!SameVolume()) throw PlatformError(kDriveReplaced);
}

void LinuxOpenedRoot::Release() {
  root_.Reset();
}

void LinuxOpenedRoot::Retake() {
  if (root_.Valid()) return;
  // The mount folder again: a stick pulled meanwhile leaves the folder beneath it, another
  // stick mounted there has another mount id (and device), and both are refused.
  ScopedFd again(::open(volumePath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!again.Valid()) throw PlatformError(kDriveReplaced);
  bool same = false;
  try {
    same = StatFd(again.Get()).identity.SameAs(volumeIdentity_) &&
           MarkOf(again.Get(), channel_) == mark_;
  } catch (const PlatformError&) {
    // What cannot be told apart from another volume is treated as one.
  }
  if (!same) throw PlatformError(kDriveReplaced);
  for (const FolderStep& step : trail_) again = ReopenStep(again.Get(), step);
  root_ = std::move(again);
}

int LinuxOpenedRoot::RootFd() const {
  if (!root_.Valid()) throw PlatformError(kDriveReplaced);
  return root_.Get();
}

LinuxOpenedRoot::LinuxOpenedRoot(const LinuxOpenedRoot& parent, const std::string& name,
                                 ScopedFd folder, const FolderIdentity& identity)
    : hostPath_(parent.HostLocation(name)),
      root_(std::move(folder)),
      identity_(identity),
      mark_(parent.mark_),
      channel_(parent.channel_),
      volumePath_(parent.volumePath_),
      volumeIdentity_(parent.volumeIdentity_),
      trail_(parent.trail_) {
  trail_.push_back({name, identity});
}

}  // namespace dw::platform::linux_backend
