#include "platform/linux/linux_drive_source.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/stat.h>

#include "platform/linux/errno_error.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/sysfs_block.h"

namespace dw::platform::linux_backend {

LinuxDriveSource::LinuxDriveSource() : LinuxDriveSource(Paths{}) {}
LinuxDriveSource::LinuxDriveSource(Paths paths, LabelReader labels)
    : paths_(std::move(paths)), labels_(std::move(labels)) {}

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  if (!in) ThrowErrno();
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The host path of `rest` (names after backslashes) below the mount point. Linux file systems
// allow backslashes inside names, so a name could pose as a path: every part but the last must be
// a real folder of the drive (not a link), and "." and ".." parts are refused, so what a name
// says can never lead off the drive.
std::string BelowMountPoint(const std::string& mountPoint, const std::string& rest) {
  // With mount point "/media/x" and rest "\a\b", the leading backslash finds an empty part and
  // adds nothing, the next one adds "a" and checks it, and the end of the text adds "b" unchecked,
  // so the last name may be missing or a link. A trailing separator gets the last name checked
  // too.
  std::string path = mountPoint;
  std::string part;
  const auto addPart = [&](bool last) {
    if (part.empty()) return;
    if (part == "." || part == "..") throw ErrnoError(EINVAL);
    if (path.back() != '/') path += '/';
    path += part;
    part.clear();
    if (last) return;
    struct stat st {};
    // lstat does not follow a link, so a link to a folder fails the test below with ENOTDIR.
    if (::lstat(path.c_str(), &st) != 0) ThrowErrno();
    if (!S_ISDIR(st.st_mode)) throw ErrnoError(ENOTDIR);
  };
  for (const char c : rest) {
    if (c == '\\' || c == '/') {
      addPart(false);
    } else {
      part += c;
    }
  }
  addPart(true);
  return path;
}

}  // namespace

void LinuxDriveSource::Refresh() {
  const auto mounts = ParseMountInfo(ReadAll(paths_.mountInfo));

  std::vector<RemovableVolume> found;
  std::set<std::string> devices;
  for (const MountEntry& mount : mounts) {
    // Only the whole file system is a drive: a bind mount of one of its folders (which may
    // outlive the stick's own mount) shows the owner's folder as if it were the root.
    if (mount.root != "/") continue;
    const auto device = ProbeBlockDevice(paths_.sysRoot, mount);
    if (!device || !(device->removable || device->onUsb)) continue;
    // One letter per volume, as on Windows: a second mount of the same device is not a drive.
    const std::string deviceKey = device->devNumber.empty() ? mount.source : device->devNumber;
    if (!devices.insert(deviceKey).second) continue;
    RemovableVolume volume;
    volume.mountPoint = mount.mountPoint;
    volume.label = device->devNumber.empty() ? std::string() : labels_(device->devNumber);
    volume.type = device->optical ? drive_type::kCdRom : drive_type::kRemovable;
    volume.identity = deviceKey + "\n" + mount.mountPoint;
    volume.devNumber = device->devNumber;
    found.push_back(std::move(volume));
  }

  std::set<char> used;
  for (RemovableVolume& volume : found) {
    for (const RemovableVolume& old : volumes_) {
      if (old.identity == volume.identity) volume.letter = old.letter;
    }
    if (!volume.letter.empty()) used.insert(volume.letter[0]);
  }
  for (RemovableVolume& volume : found) {
    if (!volume.letter.empty()) continue;
    for (char c = 'D'; c <= 'Y'; ++c) {
      if (used.insert(c).second) {
        volume.letter = std::string(1, c);
        break;
      }
    }
  }
  std::erase_if(found, [](const RemovableVolume& v) { return v.letter.empty(); });
  std::sort(found.begin(), found.end(),
            [](const RemovableVolume& a, const RemovableVolume& b) { return a.letter < b.letter; });
  volumes_ = std::move(found);
}

// The pointer leads into volumes_, which Refresh replaces: look the letter up again after a
// Refresh. Letters match exactly, so callers pass upper case.
const RemovableVolume* LinuxDriveSource::Find(const std::string& letter) const {
  for (const RemovableVolume& volume : volumes_) {
    if (volume.letter == letter) return &volume;
  }
  return nullptr;
}

std::optional<std::string> LinuxDriveSource::MapPath(const std::string& corePath) {
  if (corePath.size() < 2 || corePath[1] != ':' ||
      !std::isalpha(static_cast<unsigned char>(corePath[0]))) {
    return std::nullopt;
  }
  const std::string letter(
      1, static_cast<char>(std::toupper(static_cast<unsigned char>(corePath[0]))));
  const RemovableVolume* volume = Find(letter);
  if (volume == nullptr) {
    // A drive mounted since the last read is found on this second look.
    Refresh();
    volume = Find(letter);
  }
  if (volume == nullptr) throw ErrnoError(ENODEV);
  return BelowMountPoint(volume->mountPoint, corePath.substr(2));
}

std::function<std::optional<std::string>(const std::string&)> LinuxDriveSource::PathMapper() {
  return [this](const std::string& corePath) { return MapPath(corePath); };
}

std::vector<std::string> LinuxDriveSource::DriveLetters() {
  Refresh();
  std::vector<std::string> letters;
  for (const RemovableVolume& volume : volumes_) letters.push_back(volume.letter);
  return letters;
}

bool LinuxDriveSource::IsReady(const std::string& letter) {
  return Find(letter) != nullptr;
}

int LinuxDriveSource::DriveType(const std::string& letter) {
  const RemovableVolume* volume = Find(letter);
  return volume == nullptr ? drive_type::kUnknown : volume->type;
}

std::string LinuxDriveSource::VolumeName(const std::string& letter) {
  const RemovableVolume* volume = Find(letter);
  return volume == nullptr ? std::string() : volume->label;
}

std::string LinuxDriveSource::NameForPeople(const std::string& root) {
  // "E:" and "E:\" both leave nothing here and count as a drive root; "E:\x" leaves "\x" and is
  // returned unchanged.
  std::string rest = root.size() >= 2 ? root.substr(2) : std::string();
  while (!rest.empty() && rest.back() == '\\') rest.pop_back();
  if (root.size() < 2 || root[1] != ':' || !rest.empty() ||
      !std::isalpha(static_cast<unsigned char>(root[0]))) {
    return root;
  }
  const std::string letter(1, static_cast<char>(std::toupper(static_cast<unsigned char>(root[0]))));
  const RemovableVolume* volume = Find(letter);
  if (volume == nullptr) {
    // Not listed yet (a terminal scan names its drive before anything read the mount table).
    try {
      Refresh();
    } catch (const PlatformError&) {
      return root;  // the scan that follows reports what cannot be read
    }
    volume = Find(letter);
  }
  if (volume == nullptr) return root;
  return volume->label.empty() ? volume->mountPoint
                               : volume->label + " (" + volume->mountPoint + ")";
}

}  // namespace dw::platform::linux_backend
