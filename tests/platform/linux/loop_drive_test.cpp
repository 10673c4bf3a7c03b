#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_drive_source.h"
#include "platform/linux/mount_monitor.h"

namespace dw::platform::linux_backend {
namespace {

namespace fs = std::filesystem;

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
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

std::string SkipReason() {
  if (::geteuid() != 0) return "needs root to attach a loop device and mount it";
  for (const char* tool : {"losetup", "mkntfs", "ntfs-3g"}) {
    if (!Run(std::string("command -v ") + tool)) return std::string(tool) + " is not installed";
  }
  if (!fs::exists("/dev/fuse")) return "no /dev/fuse: FUSE is not available here";
  if (!fs::exists("/dev/loop-control"))
    return "no /dev/loop-control: loop devices are not available";
  return {};
}

// A removable-looking NTFS stick: an image on a loop device whose disk reads as removable,
// mounted with ntfs-3g. Everything is undone in reverse order, whatever happened.
class LoopStick {
 public:
  // `mountName`: the name of the folder the stick is mounted on.
  explicit LoopStick(const std::string& mountName = "mnt") {
    std::string pattern = (fs::temp_directory_path() / "dw-loop-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    const std::string image = (folder_ / "stick.img").string();
    if (!Run("truncate -s 16M '" + image + "'") ||
        !Run("mkntfs -q -F -f -L WARDEN '" + image + "'")) {
      error_ = "mkntfs could not make the image";
      return;
    }
    device_ = Output("losetup -f --show '" + image + "'");
    if (device_.rfind("/dev/loop", 0) != 0) {
      error_ = "losetup could not attach the image";
      device_.clear();
      return;
    }
    const std::string flag = (folder_ / "removable").string();
    std::ofstream(flag) << "1\n";
    removable_ = "/sys/block/" + fs::path(device_).filename().string() + "/removable";
    if (!Run("mount --bind '" + flag + "' " + removable_)) {
      error_ = "cannot bind-mount over " + removable_;
      removable_.clear();
      return;
    }
    mountPoint_ = (folder_ / mountName).string();
    fs::create_directory(mountPoint_);
  }
  ~LoopStick() {
    Unmount();
    if (!removable_.empty()) Run("umount " + removable_);
    if (!device_.empty()) Run("losetup -d " + device_);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  LoopStick(const LoopStick&) = delete;
  LoopStick& operator=(const LoopStick&) = delete;

  bool Mount() {
    mounted_ = Run("ntfs-3g " + device_ + " '" + mountPoint_ + "'");
    return mounted_;
  }
  void Unmount() {
    if (mounted_) mounted_ = !Run("umount '" + mountPoint_ + "'");
  }
  const std::string& Error() const { return error_; }
  const std::string& MountPoint() const { return mountPoint_; }
  const std::string& Device() const { return device_; }
  const fs::path& Folder() const { return folder_; }

 private:
  fs::path folder_;
  std::string device_, removable_, mountPoint_, error_;
  bool mounted_ = false;
};

// Waits for the kernel to flag the mount table and returns the events it brings.
std::vector<DeviceEvent> NextEvents(MountMonitor& monitor) {
  for (int i = 0; i < 50; ++i) {
    monitor.WaitForChange(100);
    auto events = monitor.ReadChanges();
    if (!events.empty()) return events;
  }
  return {};
}

// Events that name the drive of `mask`. Other tests mount and unmount their own sticks
// meanwhile; their events are none of this test's business.
std::vector<DeviceEvent> Own(const std::vector<DeviceEvent>& events, std::int32_t mask) {
  std::vector<DeviceEvent> own;
  for (const DeviceEvent& event : events) {
    if ((event.unitMask & mask) != 0) own.push_back(event);
  }
  return own;
}

// Reads the mount table's changes until the folder has a drive letter; returns that letter
// (empty when it never gets one) and every event seen on the way.
std::string LetterOnArrival(MountMonitor& monitor, LinuxDriveSource& source,
                            const std::string& mountPoint, std::vector<DeviceEvent>& seen) {
  for (int round = 0; round < 10; ++round) {
    const auto events = NextEvents(monitor);
    seen.insert(seen.end(), events.begin(), events.end());
    for (const auto& volume : source.Volumes()) {
      if (volume.mountPoint == mountPoint) return volume.letter;
    }
  }
  return {};
}

TEST(LoopDriveTest, MountedRemovableNtfsImageIsListedAndItsComingAndGoingReported) {
  if (const std::string reason = SkipReason(); !reason.empty()) GTEST_SKIP() << reason;
  LoopStick stick;
  if (!stick.Error().empty()) GTEST_SKIP() << stick.Error();

  LinuxDriveSource source;
  MountMonitor monitor(source);
  ASSERT_TRUE(stick.Mount()) << "ntfs-3g could not mount the image";

  std::vector<DeviceEvent> seen;
  const std::string letter = LetterOnArrival(monitor, source, stick.MountPoint(), seen);
  ASSERT_FALSE(letter.empty()) << "the mounted image has no drive letter";
  const std::int32_t mask = 1 << (letter[0] - 'A');
  // A stick of a test beside this one may take the letter once this one has gone; the first
  // events of the letter are this stick's.
  const auto arrived = Own(seen, mask);
  ASSERT_FALSE(arrived.empty());
  EXPECT_EQ(arrived[0].kind, DeviceEvent::Kind::kArrival);
  EXPECT_EQ(arrived[0].deviceType, 2);
  EXPECT_EQ(arrived[0].unitMask, mask);
  EXPECT_EQ(source.DriveType(letter), drive_type::kRemovable);
  // From udev where its daemon has probed the stick, else read from the stick by libblkid.
  EXPECT_EQ(source.VolumeName(letter), "WARDEN");
  EXPECT_EQ(source.MapPath(letter + ":\\autorun.inf"), stick.MountPoint() + "/autorun.inf");
  // Where the letter is now tells which volume it is: the file system's own serial, and the
  // half of it Windows shows.
  LinuxDrivePlaces places(source);
  const auto place = places.Find(letter + ":");
  ASSERT_TRUE(place.has_value());
  const std::string uuid =
      Output("PATH=$PATH:/usr/sbin:/sbin blkid -s UUID -o value " + stick.Device());
  ASSERT_EQ(uuid.size(), 16u) << uuid;
  EXPECT_EQ(place->volumeId, uuid);
  EXPECT_EQ(place->serial, std::stoul(uuid.substr(8), nullptr, 16));
  EXPECT_EQ(place->label, "WARDEN");

  stick.Unmount();
  std::vector<DeviceEvent> removed;
  for (int round = 0; round < 10 && removed.empty(); ++round) {
    removed = Own(NextEvents(monitor), mask);
  }
  ASSERT_FALSE(removed.empty());
  EXPECT_EQ(removed[0].kind, DeviceEvent::Kind::kRemoval);
  EXPECT_EQ(removed[0].unitMask, mask);
}

// The kernel leaves form feed, vertical tab and return unescaped in the mount table: the drive
// must still lead to the folder the stick is mounted on, never to "victim" beside it.
TEST(LoopDriveTest, MountFolderNamedWithFormFeedTabAndReturnIsTheDrive) {
  if (const std::string reason = SkipReason(); !reason.empty()) GTEST_SKIP() << reason;
  LoopStick stick("victim\f\v\rstick");
  if (!stick.Error().empty()) GTEST_SKIP() << stick.Error();
  fs::create_directories(stick.Folder() / "victim" / "Recycler");
  ASSERT_TRUE(stick.Mount()) << "ntfs-3g could not mount the image";

  LinuxDriveSource source;
  const RemovableVolume* listed = nullptr;
  for (const std::string& letter : source.DriveLetters()) {
    for (const auto& volume : source.Volumes()) {
      if (volume.letter == letter && volume.mountPoint.find("victim") != std::string::npos) {
        listed = &volume;
      }
    }
  }
  ASSERT_NE(listed, nullptr) << "the mounted image has no drive letter";
  EXPECT_EQ(listed->mountPoint, stick.MountPoint());
  EXPECT_EQ(source.MapPath(listed->letter + ":\\Recycler"), stick.MountPoint() + "/Recycler");
}

}  // namespace
}  // namespace dw::platform::linux_backend
