#include "platform/linux/linux_drive_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "drive_fixture.h"
#include "platform/linux/mount_monitor.h"
#include "platform/linux/mount_table.h"
#include "platform/linux/udev_label.h"
#include "platform/platform_error.h"

namespace dw::platform::linux_backend {
namespace {

// With the removable flag at 0 for both, the path through usb2 is what sets the disk sdc apart
// from the system disk sda on its ata port.
constexpr const char* kUsbPort =
    "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0";
constexpr const char* kUsbPort2 =
    "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0";
constexpr const char* kSata = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0";
constexpr const char* kSata2 = "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0";
constexpr const char* kCardReader = "pci0000:00/0000:00:1c.0/0000:02:00.0/mmc_host/mmc0";

class LinuxDriveSourceTest : public ::testing::Test {
 protected:
  testing::DriveFixture fixture;
  // What AddDisk returned for each device; tests hand it to Mount to tie a mount line to that
  // device.
  std::string stick, usbDisk, cd;

  LinuxDriveSourceTest() {
    fixture.AddDisk("sda", kSata, false, 8, 1);  // the system disk, mounted on /
    stick = fixture.AddDisk("sdb", kUsbPort, true, 8, 16);
    usbDisk = fixture.AddDisk("sdc", kUsbPort2, false, 8, 32);    // removable 0, yet on USB
    fixture.AddDisk("mmcblk0", kCardReader, true, 179, 0, true);  // reader without a card
    cd = fixture.AddDisk("sr0", kSata2, true, 11, 0, true, "5");
    fixture.SetLabel(stick, "MY STICK");
  }
  // Each call builds a new source that has handed out no letters yet, so a test about keeping
  // letters must hold on to one instance.
  LinuxDriveSource Source() {
    return LinuxDriveSource({fixture.MountInfo(), fixture.SysRoot()}, fixture.Labels());
  }
};

TEST_F(LinuxDriveSourceTest, RemovableMountsGetLettersInOrderWithLabels) {
  fixture.Mount(40, stick, "/media/u/MY\\040STICK", "vfat", "/dev/sdb1");
  fixture.Mount(41, usbDisk, "/media/u/backup", "ext4", "/dev/sdc1");
  fixture.Mount(42, cd, "/media/u/AUDIO", "iso9660", "/dev/sr0");
  auto source = Source();

  // No Refresh comes first: a source just built must answer this call by itself. Letters start at
  // D and follow the order in which the drives were mounted above.
  ASSERT_EQ(source.DriveLetters(), (std::vector<std::string>{"D", "E", "F"}));
  const auto& v = source.Volumes();
  // The mount line holds \040 for the blank (octal 40 is 32, a space); the volume carries the
  // decoded name.
  EXPECT_EQ(v[0].mountPoint, "/media/u/MY STICK");
  EXPECT_EQ(source.VolumeName("D"), "MY STICK");
  EXPECT_EQ(source.VolumeName("E"), "");  // no label known
  EXPECT_EQ(source.DriveType("D"), drive_type::kRemovable);
  EXPECT_EQ(source.DriveType("E"), drive_type::kRemovable);
  EXPECT_EQ(source.DriveType("F"), drive_type::kCdRom);
  EXPECT_TRUE(source.IsReady("D"));
  EXPECT_FALSE(source.IsReady("G"));
  EXPECT_EQ(source.DriveType("G"), drive_type::kUnknown);
}

// People read a drive by its label and mount folder; the letter is the program's own. A source
// that has read nothing yet (the terminal scanner's) reads the mount table to name it.
TEST_F(LinuxDriveSourceTest, DrivesAreNamedByLabelAndMountFolder) {
  fixture.Mount(40, stick, "/media/u/MY\\040STICK", "vfat", "/dev/sdb1");
  fixture.Mount(41, usbDisk, "/media/u/backup", "ext4", "/dev/sdc1");
  auto source = Source();
  // A root may be in lower case and may end in a backslash. Text that names no known drive root
  // comes back unchanged, so a caller can pass any scan target.
  const struct {
    const char* root;
    const char* name;
  } cases[] = {
      {"D:", "MY STICK (/media/u/MY STICK)"},
      {"d:\\", "MY STICK (/media/u/MY STICK)"},
      {"E:", "/media/u/backup"},  // no label
      {"G:", "G:"},               // no such drive
      {"/media/u/backup", "/media/u/backup"},
      {"D:\\x", "D:\\x"},  // not a drive root
  };
  for (const auto& c : cases) EXPECT_EQ(source.NameForPeople(c.root), c.name) << c.root;
}

// A name on the drive may hold backslashes; read as a path it must never lead off the drive.
TEST_F(LinuxDriveSourceTest, DrivePathsNeverLeadOffTheDrive) {
  namespace fs = std::filesystem;
  // Real folders are used because the answer depends on what is on the disk: a link or an absent
  // parent cannot be told from the text alone. The process id keeps parallel runs apart in the
  // shared temporary folder.
  const fs::path top = fs::temp_directory_path() / ("dw-map-" + std::to_string(::getpid()));
  fs::create_directories(top / "stick" / "sub");
  fs::create_directories(top / "outside");
  // This link sits on the stick but leads out of it, so following it would turn D:\a\passwd into a
  // file in the outside folder.
  fs::create_directory_symlink(top / "outside", top / "stick" / "a");
  fixture.Mount(40, stick, (top / "stick").string(), "ext4", "/dev/sdb1");
  auto source = Source();
  const std::string mount = (top / "stick").string();

  EXPECT_EQ(source.MapPath("D:"), mount);
  EXPECT_EQ(source.MapPath("D:\\"), mount);
  // The last part need not exist: neither autorun.inf nor sub/x was created, and both map.
  EXPECT_EQ(source.MapPath("D:\\autorun.inf"), mount + "/autorun.inf");
  EXPECT_EQ(source.MapPath("D:\\sub\\x"), mount + "/sub/x");
  EXPECT_EQ(source.MapPath("D:\\sub\\"), mount + "/sub");
  // Refused here are a linked folder on the way, dot parts, and a parent that does not exist.
  // D:\missing\x differs from the accepted D:\sub\x just in its parent, while D:\sub\..\..\x would
  // end up one level above the stick although it starts in a real folder.
  for (const char* hostile : {"D:\\a\\passwd", "D:\\..\\outside\\x", "D:\\sub\\..\\..\\x",
                              "D:\\.\\a\\x", "D:\\missing\\x"}) {
    EXPECT_THROW(source.MapPath(hostile), PlatformError) << hostile;
  }
  fs::remove_all(top);
}

TEST_F(LinuxDriveSourceTest, FixedDisksAndVirtualFileSystemsGetNoLetter) {
  // Major number 0 marks a file system with no block device of its own, so there is no disk here
  // that could count as removable.
  fixture.Mount(43, "0:30", "/run/user/1000", "tmpfs", "tmpfs");
  EXPECT_TRUE(Source().DriveLetters().empty());
}

TEST_F(LinuxDriveSourceTest, FuseMountIsFoundThroughItsDeviceFile) {
  // A fuseblk mount has an anonymous number, here 0:52, which matches none of the fixture's disks.
  // The source column, /dev/sdb1, is what leads back to the stick and from there to its label.
  fixture.Mount(44, "0:52", "/media/u/NTFS", "fuseblk", "/dev/sdb1");
  auto source = Source();
  ASSERT_EQ(source.DriveLetters(), (std::vector<std::string>{"D"}));
  EXPECT_EQ(source.VolumeName("D"), "MY STICK");
}

TEST_F(LinuxDriveSourceTest, LetterIsKeptWhileMountedAndLowestFreeIsReused) {
  fixture.Mount(40, stick, "/media/u/stick", "vfat", "/dev/sdb1");
  fixture.Mount(41, usbDisk, "/media/u/backup", "ext4", "/dev/sdc1");
  auto source = Source();
  source.Refresh();
  fixture.Unmount(40);
  source.Refresh();
  // The first refresh gave D to the stick and E to the backup disk. With the stick gone, backup
  // moves to index 0 but keeps its letter, so a letter must not be worked out from the position in
  // the list.
  EXPECT_EQ(source.Volumes().at(0).letter, "E");  // backup keeps E after D went away
  fixture.Mount(45, cd, "/media/u/AUDIO", "iso9660", "/dev/sr0");
  source.Refresh();
  // The CD takes the freed D and stands before E although it was mounted later: the volumes are
  // kept in letter order.
  EXPECT_EQ(source.Volumes().at(0).letter, "D");
  EXPECT_EQ(source.Volumes().at(0).mountPoint, "/media/u/AUDIO");
}

// A bind mount of a stick's folder shows that folder as a root; it is never a drive, neither
// beside the stick's own mount nor after it, and a later whole mount of the stick is one.
TEST_F(LinuxDriveSourceTest, BindMountOfAFolderIsNoDrive) {
  fixture.Mount(40, stick, "/media/u/stick", "vfat", "/dev/sdb1");
  fixture.Mount(41, stick, "/srv/work", "vfat", "/dev/sdb1", "/Work");
  fixture.Mount(42, "0:52", "/srv/fuse-work", "fuseblk", "/dev/sdb1", "/Work");
  auto source = Source();
  source.Refresh();
  ASSERT_EQ(source.Volumes().size(), 1u);
  EXPECT_EQ(source.Volumes().at(0).mountPoint, "/media/u/stick");
  fixture.Unmount(40);
  EXPECT_TRUE(source.DriveLetters().empty());
  fixture.Mount(43, stick, "/media/u/again", "vfat", "/dev/sdb1");
  ASSERT_EQ(source.DriveLetters().size(), 1u);
  EXPECT_EQ(source.Volumes().at(0).mountPoint, "/media/u/again");
}

TEST_F(LinuxDriveSourceTest, DrivePathsMapToTheMountFolder) {
  fixture.Mount(40, stick, "/media/u/MY\\040STICK", "vfat", "/dev/sdb1");
  auto source = Source();
  source.Refresh();
  const auto map = source.PathMapper();
  EXPECT_EQ(map("D:"), "/media/u/MY STICK");
  EXPECT_EQ(map("D:\\"), "/media/u/MY STICK");
  EXPECT_EQ(map("d:\\autorun.inf"), "/media/u/MY STICK/autorun.inf");
  // An empty result means that the text is no drive path at all. A letter that no drive holds
  // throws instead, so a path on a drive that has gone is not mistaken for a host path.
  EXPECT_EQ(map("/home/u/folder"), std::nullopt);
  EXPECT_THROW(map("K:\\autorun.inf"), PlatformError);
}

TEST_F(LinuxDriveSourceTest, MonitorReportsArrivalsAndRemovalsAsVolumeMasks) {
  auto source = Source();
  MountMonitor monitor(source);
  EXPECT_GE(monitor.Fd(), 0);
  // The monitor compares with the state at its construction, so a read with no change since then
  // gives no events, not the list of present drives.
  EXPECT_TRUE(monitor.ReadChanges().empty());

  fixture.Mount(40, stick, "/media/u/stick", "vfat", "/dev/sdb1");
  fixture.Mount(41, "8:2", "/mnt/other", "ext4", "/dev/sda2");  // not removable: no event
  auto events = monitor.ReadChanges();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, DeviceEvent::Kind::kArrival);
  EXPECT_EQ(events[0].deviceType, 2);
  // Bit 0 stands for A, so D, the fourth letter, is 1 << 3 = 8.
  EXPECT_EQ(events[0].unitMask, 8);  // D

  source.DriveLetters();  // a list rebuild in between must not hide the next change
  fixture.Unmount(40);
  fixture.Mount(42, usbDisk, "/media/u/backup", "ext4", "/dev/sdc1");
  events = monitor.ReadChanges();
  // One read can carry both changes, and the removal comes first. Since D is freed and then given
  // to the backup disk, both events hold mask 8; in the other order a listener would take the new
  // drive for the one that left.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, DeviceEvent::Kind::kRemoval);
  EXPECT_EQ(events[0].unitMask, 8);
  EXPECT_EQ(events[1].kind, DeviceEvent::Kind::kArrival);
  EXPECT_EQ(events[1].unitMask, 8);  // the freed letter is the lowest again
}

TEST(MountTableTest, ParsesOptionalFieldsAndEscapes) {
  // The number of optional fields before the lone dash varies: the first line has two, the second
  // none. The third line cannot be parsed and is dropped without costing the two good ones.
  const auto mounts = ParseMountInfo(
      "36 35 98:0 /mnt1 /mnt/a\\040b\\011c rw,noatime master:1 shared:2 - ext3 /dev/root rw\n"
      "37 35 0:40 / /media/x rw - fuseblk /dev/sdb1 rw\n"
      "garbage line\n");
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].major, 98u);
  EXPECT_EQ(mounts[0].mountPoint, "/mnt/a b\tc");
  EXPECT_EQ(mounts[0].root, "/mnt1");
  EXPECT_EQ(mounts[0].fsType, "ext3");
  EXPECT_EQ(mounts[1].source, "/dev/sdb1");
  // \134 is an escaped backslash and is decoded, while \12 has just two octal digits and stays as
  // text.
  EXPECT_EQ(DecodeMountEscapes("a\\134b\\12"), "a\\b\\12");
}

// udev escapes blanks, slashes and bytes that are not valid UTF-8 in ID_FS_LABEL_ENC.
TEST(UdevLabelTest, DecodesUdevEscapesAndLeavesTheRestAlone) {
  // Escapes stand for bytes, not characters: \xc3 and \xa4 together make one UTF-8 letter. A
  // sequence without two hex digits after the x, such as a cut-off \x2 or \xZZ, is kept as
  // written.
  const std::pair<const char*, const char*> cases[] = {
      {"MY\\x20STICK", "MY STICK"},
      {"a\\x2fb", "a/b"},
      {"\\xc3\\xa4rger", "\xc3\xa4rger"},
      {"K\xc3\xa4se", "K\xc3\xa4se"},
      {"trailing\\x2", "trailing\\x2"},
      {"bad\\xZZ", "bad\\xZZ"},
      {"", ""},
  };
  for (const auto& [encoded, plain] : cases)
    EXPECT_EQ(DecodeUdevEscapes(encoded), plain) << encoded;
}

TEST(UdevLabelTest, UnknownDeviceNumbersTellNothing) {
  // The number arrives as text, so malformed forms are tried as well as a well-formed one that no
  // device is expected to have. Each gives an empty label and no exception.
  for (const char* number : {"", "8", ":1", "x:y", "8:1x", "4095:1048575"}) {
    EXPECT_EQ(SystemVolumeLabel(number), "") << number;
  }
}

// The kernel escapes only blank, tab, newline and backslash; every other byte of a folder name,
// white space included, stands in the line as it is and belongs to its field.
TEST(MountTableTest, FieldsAreSplitAtSingleSpacesOnly) {
  struct Case {
    const char* label;
    std::string line;
    std::string mountPoint;  // empty: the line is skipped
    std::string source;
  };
  // In the second case the folder name ends in a return and a dash. A split at any white space
  // would cut the folder off after "a" and take that dash for the separator before the type. \777
  // stays as text because octal 777 is 511, more than a byte holds.
  const Case cases[] = {
      {"form feed, vertical tab, return",
       "40 1 8:17 / /media/u/stick\f\v\rx rw - vfat /dev/sdb1 rw", "/media/u/stick\f\v\rx",
       "/dev/sdb1"},
      {"a name that looks like more fields",
       "40 1 8:17 / /media/u/a\f/home/u\vrw\r- rw shared:1 - vfat /dev/sdb1 rw",
       "/media/u/a\f/home/u\vrw\r-", "/dev/sdb1"},
      {"escaped blank, tab, newline, backslash",
       "40 1 8:17 / /m/\\040\\011\\012\\134 rw - vfat /dev/sdb1 rw", "/m/ \t\n\\", "/dev/sdb1"},
      {"control bytes and non-UTF-8 in the source", "40 1 8:17 / /m rw - fuseblk \x1b[2J\xff rw",
       "/m", "\x1b[2J\xff"},
      {"no optional field", "40 1 8:17 / /m rw - vfat /dev/sdb1 rw", "/m", "/dev/sdb1"},
      {"escape beyond a byte stays", "40 1 8:17 / /m\\777 rw - vfat s rw", "/m\\777", "s"},
      {"two blanks: an empty mount folder", "40 1 8:17 /  /m rw - vfat s rw", "", ""},
      {"no dash", "40 1 8:17 / /m rw shared:1 vfat s rw", "", ""},
      {"nothing after the type", "40 1 8:17 / /m rw - vfat", "", ""},
      {"bad device number", "40 1 8-17 / /m rw - vfat s rw", "", ""},
      {"device number with a tail", "40 1 8:17x / /m rw - vfat s rw", "", ""},
      {"bad mount id", "4x 1 8:17 / /m rw - vfat s rw", "", ""},
      {"blank line", "", "", ""},
  };
  for (const Case& c : cases) {
    const auto mounts = ParseMountInfo(c.line + "\n");
    // A line that breaks the format must give no entry at all, not one with some fields left
    // empty.
    if (c.mountPoint.empty()) {
      EXPECT_TRUE(mounts.empty()) << c.label;
      continue;
    }
    ASSERT_EQ(mounts.size(), 1u) << c.label;
    EXPECT_EQ(mounts[0].mountPoint, c.mountPoint) << c.label;
    EXPECT_EQ(mounts[0].source, c.source) << c.label;
    EXPECT_EQ(mounts[0].major, 8u) << c.label;
    EXPECT_EQ(mounts[0].minor, 17u) << c.label;
  }
}

// A removable disk mounted on a folder whose name holds form feed, vertical tab and return
// gets its drive letter for that very folder, not for a folder named by a piece of it.
TEST_F(LinuxDriveSourceTest, MountFolderWithUnescapedWhiteSpaceMapsToItself) {
  // The piece after the return is /home/u, a full path in itself, so a loose split could send
  // removals on D: into a home folder.
  const std::string mount = "/media/u/stick\f\v\r/home/u";
  fixture.Mount(40, stick, "/media/u/stick\f\v\r/home/u", "vfat", "/dev/sdb1");
  LinuxDriveSource source = Source();
  ASSERT_EQ(source.DriveLetters(), (std::vector<std::string>{"D"}));
  EXPECT_EQ(source.Volumes().at(0).mountPoint, mount);
  // The mount folder does not exist on the test machine; a single name below the drive root maps
  // all the same.
  EXPECT_EQ(source.MapPath("D:\\Recycler"), mount + "/Recycler");
}

}  // namespace
}  // namespace dw::platform::linux_backend
