#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace dw::testing {

// A mount table and a sysfs tree in a temporary folder, as a Linux system shows its disks, with
// the labels its file systems carry.
class DriveFixture {
 public:
  DriveFixture();
  ~DriveFixture();
  DriveFixture(const DriveFixture&) = delete;
  DriveFixture& operator=(const DriveFixture&) = delete;

  // A disk under `devicePath` (relative to sys/devices), with one partition "<name>1" unless
  // `whole` is set. Returns the "MAJ:MIN" of the partition (or of the disk when whole).
  std::string AddDisk(const std::string& name, const std::string& devicePath, bool removable,
                      unsigned major, unsigned minor, bool whole = false,
                      const std::string& scsiType = "0");
  void SetLabel(const std::string& devNumber, const std::string& label);
  // Appends a mountinfo line; fields are written as the kernel writes them (escaped). `root` is
  // the folder of the file system mounted there: "/" for the whole of it, else a bind mount.
  void Mount(int id, const std::string& devNumber, const std::string& mountPoint,
             const std::string& fsType, const std::string& source, const std::string& root = "/");
  void Unmount(int id);

  std::string MountInfo() const { return (root_ / "mountinfo").string(); }
  std::string SysRoot() const { return (root_ / "sys").string(); }
  // Reads the labels set above.
  std::function<std::string(const std::string&)> Labels() const;

 private:
  void WriteMountInfo();
  std::filesystem::path root_;
  std::string lines_;
  std::map<std::string, std::string> labels_;
};

}  // namespace dw::testing
