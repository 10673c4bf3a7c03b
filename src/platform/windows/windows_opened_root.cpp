/*
 * Keeps one folder open by handle and recognises it later by volume serial number and file id. A
 * root opened by path records that identity when it is built; SameVolume compares against it,
 * Release drops the handle, and Retake starts at the first root and goes down the recorded steps
 * before it takes a new handle. A root opened inside another one copies its parent's steps and
 * adds its own. Paths for entries come from place_ and a name that has passed Name, which throws
 * for one that cannot be reached.
 */
#include "platform/windows/windows_opened_root.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/platform_error.h"
#include "platform/windows/entry_access.h"
#include "platform/windows/entry_name.h"
#include "platform/windows/long_path.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "platform/windows/windows_root_entries.h"

namespace dw::platform::windows {

using namespace root_entries;

namespace {

// The folder `name` inside `place` again, when it is still the very folder opened there (by
// volume serial number and file id); `place` then names it. A folder moved, replaced or turned
// into a link meanwhile is refused.
FileHandle ReopenStep(FolderPlace& place, const std::wstring& name, unsigned long serial,
                      std::uint64_t fileIndex) {
  FileHandle folder;
  unsigned long nowSerial = 0;
  std::uint64_t nowIndex = 0;
  try {
    folder = OpenEntry(place, name, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE);
  } catch (const PlatformError&) {
    folder.reset();  // not there as itself: told below as a folder moved or replaced
  }
  // Both numbers must match, as a file id is unique only within its volume.
  if (!folder || !GetIdentity(folder.get(), nowSerial, nowIndex) || nowSerial != serial ||
      nowIndex != fileIndex) {
    throw PlatformError("The folder " + EntryNameToUtf8(name) +
                        " was moved or replaced since the scan began.");
  }
  // The place moves down only after the check, so the next step is opened below a folder already
  // recognised.
  place.path = JoinName(place.path, name);
  place.finalPath = FinalPath(folder.get());
  return folder;
}

}  // namespace

WindowsOpenedRoot::WindowsOpenedRoot(const std::string& root) : display_(root) {
  // "E:", "E:\" and "E:/" all become "E:". One "\" goes back on for the open, since a bare "E:"
  // means the current folder of that drive.
  while (!display_.empty() && (display_.back() == '\\' || display_.back() == '/')) {
    display_.pop_back();
  }
  handle_ = OpenFolderByPath(ToWin32Path(display_ + "\\"), place_);
  if (!GetIdentity(handle_.get(), identity_.serial, identity_.fileIndex)) ThrowLastError();
  // Opened by path, this folder is its own starting point: trail_ stays empty and Retake has no
  // steps to take.
  volumePath_ = place_.path;
  volumeIdentity_ = identity_;
}

bool WindowsOpenedRoot::SameVolume() {
  Identity held;
  // After Release there is no handle to ask, and the answer rests on the path alone.
  if (handle_ &&
      (!GetIdentity(handle_.get(), held.serial, held.fileIndex) || !(held == identity_))) {
    return false;
  }
  // The drive letter must still lead to the volume that was opened, not to one that took it.
  HANDLE raw = CreateFileW(place_.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (raw == INVALID_HANDLE_VALUE) return false;
  FileHandle again(raw);
  Identity now;
  return GetIdentity(again.get(), now.serial, now.fileIndex) && now == identity_;
}

void WindowsOpenedRoot::Release() {
  handle_.reset();
}

// Does nothing while the root is held. The members change only after every step has matched, so a
// throw on the way leaves the root released with its old place_, and Retake can be called again.
void WindowsOpenedRoot::Retake() {
  if (handle_) return;
  FolderPlace place;
  FileHandle again;
  try {
    again = OpenFolderByPath(volumePath_, place);
  } catch (const PlatformError&) {
    throw PlatformError(kDriveReplaced);  // nothing there any more
  }
  Identity now;
  if (!GetIdentity(again.get(), now.serial, now.fileIndex) || !(now == volumeIdentity_)) {
    throw PlatformError(kDriveReplaced);
  }
  // For a folder b opened through a folder a, the trail is a, then b, each opened below the one
  // before.
  for (const Step& step : trail_) {
    again = ReopenStep(place, step.name, step.identity.serial, step.identity.fileIndex);
  }
  handle_ = std::move(again);
  place_ = std::move(place);
}

void* WindowsOpenedRoot::Held() const {
  if (!handle_) throw PlatformError(kDriveReplaced);
  return handle_.get();
}

void WindowsOpenedRoot::RequireSameVolume() {
  if (!SameVolume()) throw PlatformError(kDriveReplaced);
}

std::wstring WindowsOpenedRoot::Name(const std::string& name) const {
  const std::wstring wide = EntryNameToWide(name);
  if (!IsReachableName(wide)) {
    throw PlatformError("The name of " + HostLocation(name) +
                        " cannot be reached on this system; it was left alone.");
  }
  return wide;
}

std::wstring WindowsOpenedRoot::PathOf(const std::string& name) const {
  return JoinName(place_.path, Name(name));
}

WindowsOpenedRoot::WindowsOpenedRoot(const WindowsOpenedRoot& parent, const std::string& name,
                                     const std::wstring& wide, FileHandle folder,
                                     const Identity& identity)
    : display_(parent.HostLocation(name)),
      handle_(std::move(folder)),
      identity_(identity),
      volumePath_(parent.volumePath_),
      volumeIdentity_(parent.volumeIdentity_),
      trail_(parent.trail_) {
  place_.path = JoinName(parent.place_.path, wide);
  // `folder` was moved into handle_ and is empty by now, so the member is asked.
  place_.finalPath = FinalPath(handle_.get());
  trail_.push_back({wide, identity});
}

}  // namespace dw::platform::windows
