/*
 * Turns changes of the mount table into volume arrivals and removals by comparing snapshots of
 * drive letters and identities. The constructor stores the first snapshot and WaitForChange only
 * waits; ReadChanges takes a new one, compares the two and keeps the new one for the next call.
 */
#include "platform/linux/mount_monitor.h"

#include <fcntl.h>
#include <poll.h>

#include "platform/linux/errno_error.h"

namespace dw::platform::linux_backend {

MountMonitor::MountMonitor(LinuxDriveSource& drives)
    : drives_(drives), fd_(::open(drives.FilePaths().mountInfo.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (!fd_.Valid()) ThrowErrno();
  drives_.Refresh();
  known_ = Snapshot();
}

std::map<std::string, std::string> MountMonitor::Snapshot() const {
  std::map<std::string, std::string> letters;
  for (const RemovableVolume& volume : drives_.Volumes()) letters[volume.letter] = volume.identity;
  return letters;
}

bool MountMonitor::WaitForChange(int timeoutMs) {
  pollfd watch{fd_.Get(), POLLPRI, 0};
  const int ready = ::poll(&watch, 1, timeoutMs);
  if (ready < 0) ThrowErrno();
  return ready > 0 && (watch.revents & (POLLPRI | POLLERR)) != 0;
}

namespace {
std::int32_t MaskOf(const std::string& letter) {
  // Needs a letter from 'A' to 'Z': 'E' gives 1 << 4 = 16.
  return static_cast<std::int32_t>(1u << (letter[0] - 'A'));
}
}  // namespace

std::vector<DeviceEvent> MountMonitor::ReadChanges() {
  drives_.Refresh();
  const auto now = Snapshot();
  std::vector<DeviceEvent> events;
  for (const auto& [letter, identity] : known_) {
    const auto still = now.find(letter);
    // A letter that now has another identity counts here and again below, so a stick swapped under
    // E gives a removal and then an arrival, both with mask 16.
    if (still == now.end() || still->second != identity) {
      events.push_back({DeviceEvent::Kind::kRemoval, 2, MaskOf(letter)});
    }
  }
  for (const auto& [letter, identity] : now) {
    const auto before = known_.find(letter);
    if (before == known_.end() || before->second != identity) {
      events.push_back({DeviceEvent::Kind::kArrival, 2, MaskOf(letter)});
    }
  }
  known_ = now;
  return events;
}

}  // namespace dw::platform::linux_backend
