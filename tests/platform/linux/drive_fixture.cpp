/*
 * Builds a mount table file and a sysfs-like tree in a fresh temporary folder, which the
 * destructor removes. AddDisk returns the device number that SetLabel and Mount take, so it
 * normally comes first. Mount and Unmount edit the lines held in memory, then rewrite the whole
 * table, so a reader must open the file again to see a change.
 */
#include "drive_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dw::testing {

namespace fs = std::filesystem;

namespace {
void Put(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << text << "\n";
}
}  // namespace

DriveFixture::DriveFixture() {
  std::string pattern = (fs::temp_directory_path() / "dw-drives-XXXXXX").string();
  // mkdtemp replaces the X's in place, so the pattern holds the real path afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
  fs::create_directories(root_ / "sys" / "dev" / "block");
  fs::create_directories(root_ / "sys" / "class" / "block");
  WriteMountInfo();
}

DriveFixture::~DriveFixture() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(root_, ignored);
}

std::string DriveFixture::AddDisk(const std::string& name, const std::string& devicePath,
                                  bool removable, unsigned major, unsigned minor, bool whole,
                                  const std::string& scsiType) {
  const fs::path disk = root_ / "sys" / "devices" / devicePath / "block" / name;
  Put(disk / "removable", removable ? "1" : "0");
  Put(disk / "dev", std::to_string(major) + ":" + std::to_string(minor));
  Put(disk / "device" / "type", scsiType);
  fs::path device = disk;
  std::string number = std::to_string(major) + ":" + std::to_string(minor);
  if (!whole) {
    // The partition nests inside its disk's folder and takes the next minor: sdb at 8:16 gives
    // sdb1 at 8:17.
    device = disk / (name + "1");
    number = std::to_string(major) + ":" + std::to_string(minor + 1);
    Put(device / "partition", "1");
    Put(device / "dev", number);
  }
  // Relative links, as sysfs has them, so the tree works wherever it lies.
  const fs::path relative = fs::path("../../devices") / devicePath / "block" / name /
                            (whole ? fs::path() : fs::path(name + "1"));
  // From sys/dev/block or sys/class/block, "../.." is sys. Adding the same number or name twice
  // throws, because the link already exists.
  fs::create_directory_symlink(relative, root_ / "sys" / "dev" / "block" / number);
  fs::create_directory_symlink(relative, root_ / "sys" / "class" / "block" / device.filename());
  return number;
}

void DriveFixture::SetLabel(const std::string& devNumber, const std::string& label) {
  labels_[devNumber] = label;
}

std::function<std::string(const std::string&)> DriveFixture::Labels() const {
  // Captures this, so labels set later are seen too, but the function must not outlive the
  // fixture.
  return [this](const std::string& devNumber) {
    const auto it = labels_.find(devNumber);
    return it == labels_.end() ? std::string() : it->second;
  };
}

void DriveFixture::Mount(int id, const std::string& devNumber, const std::string& mountPoint,
                         const std::string& fsType, const std::string& source,
                         const std::string& root) {
  std::ostringstream line;
  line << id << " 1 " << devNumber << " " << root << " " << mountPoint << " rw,nosuid shared:" << id
       << " - " << fsType << " " << source << " rw\n";
  lines_ += line.str();
  WriteMountInfo();
}

void DriveFixture::Unmount(int id) {
  std::istringstream in(lines_);
  std::string kept, line;
  while (std::getline(in, line)) {
    // The space after the id stops 3 from also removing 31. Every line with that id goes; an
    // unknown id changes nothing.
    if (line.rfind(std::to_string(id) + " ", 0) != 0) kept += line + "\n";
  }
  lines_ = kept;
  WriteMountInfo();
}

void DriveFixture::WriteMountInfo() {
  // Opening truncates the old table, and the temporary stream closes at the end of the statement,
  // so the file is complete on return. These two fixed lines are outside lines_, so Unmount can't
  // drop them.
  std::ofstream(root_ / "mountinfo") << "21 0 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                     << "22 21 0:5 / /proc rw - proc proc rw\n"
                                     << lines_;
}

}  // namespace dw::testing
