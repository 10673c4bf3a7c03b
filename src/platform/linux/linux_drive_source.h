#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/drive_source.h"
#include "platform/linux/udev_label.h"

namespace dw::platform::linux_backend {

// A mounted volume on a removable disk, under the drive letter it keeps while it stays mounted.
struct RemovableVolume {
  std::string letter;                 // "D" to "Y"
  std::string mountPoint;             // the folder it is mounted on
  std::string label;                  // the file system's label, empty when it has none
  int type = drive_type::kRemovable;  // kCdRom for optical discs
  std::string identity;               // what tells this mount from another one
  std::string devNumber;              // the block device "MAJ:MIN"; empty when none is known
};

// The ready removable drives of a Linux system: the mounts of the mount table whose disk has
// the removable flag in sysfs or hangs off a USB bus. Each gets the lowest free letter from D to
// Y and keeps it while it stays mounted. Labels come from udev, else from the device itself.
class LinuxDriveSource : public DriveSource {
 public:
  struct Paths {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysRoot = "/sys";
  };
  // The label of a block device "MAJ:MIN"; empty when it has none or none is known.
  using LabelReader = std::function<std::string(const std::string& devNumber)>;

  LinuxDriveSource();
  explicit LinuxDriveSource(Paths paths, LabelReader labels = SystemVolumeLabel);

  // Re-reads the mount table, keeping the letters of mounts that are still there.
  void Refresh();
  const std::vector<RemovableVolume>& Volumes() const { return volumes_; }
  const Paths& FilePaths() const { return paths_; }

  // The host path of a drive path: "E:" and "E:\x\y" become the mount folder and the folder
  // followed by "/x/y". Empty for a path that is not a drive path; throws PlatformError for a
  // drive letter that no mounted volume has.
  std::optional<std::string> MapPath(const std::string& corePath);
  // MapPath as a function for the file system, valid while this object lives.
  std::function<std::optional<std::string>(const std::string&)> PathMapper();

  // Lists after a fresh read of the mount table, so every walk sees the present drives.
  std::vector<std::string> DriveLetters() override;
  bool IsReady(const std::string& letter) override;
  int DriveType(const std::string& letter) override;
  std::string VolumeName(const std::string& letter) override;
  // The letters are this program's own: a drive is named by its label and the folder it is
  // mounted on, "STICK16 (/media/ann/STICK16)", or the folder alone when it has no label. A
  // letter no mounted volume has, and a plain folder, stay as they are.
  std::string NameForPeople(const std::string& root) override;

 private:
  const RemovableVolume* Find(const std::string& letter) const;

  Paths paths_;
  LabelReader labels_;
  std::vector<RemovableVolume> volumes_;  // in letter order
};

}  // namespace dw::platform::linux_backend
