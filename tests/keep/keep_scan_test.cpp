// The scan with keeping on the real Linux backend: a folder on the build tree's disk stands for
// the drive, its DOS attributes kept as Samba keeps them (user.DOSATTRIB).
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <random>
#include <set>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "keep/restored_tree.h"
#include "platform/linux/ext4_image.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "platform/linux/tree_snapshot.h"
#include "scan/drive_scan.h"

namespace dw::keep {
namespace {

using dw::testing::Differences;
using dw::testing::MakeFolder;
using dw::testing::ScratchFolder;
using dw::testing::SnapshotTree;
using dw::testing::Touched;
using dw::testing::WriteBytes;
using platform::Answer;
using ::testing::HasSubstr;

class KeepScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(drive);
    if (!dw::testing::KeepsDosAttrib(drive)) {
      GTEST_SKIP() << "the build folder's file system keeps no user xattrs";
    }
  }

  StoreServices Services() { return {hostFiles, sha, places, store, {}}; }

  void Scan() {
    Keeper keeper(Services());
    scan::ScanServices services{fs, dialogs, clock, scratch / "scan.log"};
    services.keeper = &keeper;
    scan::StartScanning(services, caption, history, drive);
  }

  void Attributes(const std::string& name, unsigned value) {
    dw::testing::SetDosAttrib(drive + "/" + name, value);
  }

  ScratchFolder scratch;
  std::string drive = scratch / "drive";
  std::string store = scratch / "Kept";
  platform::linux_backend::LinuxFileSystem fs;
  platform::linux_backend::LinuxHostFiles hostFiles;
  platform::linux_backend::LinuxSha256 sha;
  platform::linux_backend::LinuxDriveSource driveSource;
  platform::linux_backend::LinuxDrivePlaces places{driveSource};
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList history;
};

// Random roots with random answers: exactly the entries answered Yes are gone, each is kept
// once, the rest is untouched, and restoring every kept item gives back the root byte for byte.
TEST_F(KeepScanTest, RandomRootsAndAnswersRestoreExactly) {
  std::mt19937 random(1512);
  const unsigned kValues[] = {0, 2, 3, 6, 7, 32, 34, 38, 39};
  std::size_t keptInAll = 0;
  for (int round = 0; round < 5; ++round) {
    dw::testing::RemoveAll(drive);
    dw::testing::RemoveAll(store);
    MakeFolder(drive);
    dialogs = fakes::RecordingDialogs();
    const auto randomBytes = [&](std::size_t most) {
      std::string bytes(random() % most, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      return bytes;
    };
    for (const char* folder : {"Recycler", "System", "RECYCLER"}) {
      if (random() % 3 == 0) continue;
      MakeFolder(drive + "/" + folder);
      MakeFolder(drive + "/" + folder + "/S-1-5");
      WriteBytes(drive + "/" + folder + "/S-1-5/worm.exe", randomBytes(9000));
      WriteBytes(drive + "/" + folder + "/Desktop.ini", randomBytes(300));
      dw::testing::MakeLink("../../outside", drive + "/" + folder + "/link");
    }
    for (const char* file :
         {"Autorun.inf", "Purger.exe", "doc1.docx", "doc2.pdf", "photo.jpg", "notes\x1b[2J.txt"}) {
      if (random() % 4 == 0) continue;
      WriteBytes(drive + "/" + file, randomBytes(20000));
      Attributes(file, kValues[random() % std::size(kValues)]);
    }
    const auto before = SnapshotTree(drive);
    dialogs.whenScriptEnds = Answer::kNo;
    for (int i = 0; i < 20; ++i)
      dialogs.answers.push_back(random() % 2 ? Answer::kYes : Answer::kNo);
    const auto script = dialogs.answers;
    Scan();

    int yes = 0;
    for (std::size_t i = 0; i < dialogs.Questions().size(); ++i) {
      if (i < script.size() && script[i] == Answer::kYes) ++yes;
    }
    KeptStore kept(Services());
    const auto items = kept.List();
    EXPECT_EQ(static_cast<int>(items.size()), yes) << "round " << round;
    EXPECT_TRUE(dialogs.Reports().empty()) << dialogs.Reports()[0].text;
    std::set<std::string> keptNames;
    for (const KeptItem& item : items) {
      keptNames.insert(item.drivePath.substr(item.drivePath.rfind('/') + 1));
    }
    // Gone are exactly the kept entries; what is left is as it was, but for the drive's own
    // folder, which is written as entries leave it and come back.
    auto left = before;
    for (auto it = left.begin(); it != left.end();) {
      const std::string top =
          it->first.empty() ? std::string() : it->first.substr(1, it->first.find('/', 1) - 1);
      it = keptNames.count(top) != 0 ? left.erase(it) : std::next(it);
    }
    const auto scanned = SnapshotTree(drive);
    EXPECT_EQ(Differences(Touched(left, scanned, ""), scanned), "") << "round " << round;
    for (const KeptItem& item : items) {
      EXPECT_EQ(kept.Restore(item.id, std::nullopt), RestoreOutcome::kRestored) << item.drivePath;
    }
    const auto restored = SnapshotTree(drive);
    auto expected = Touched(before, restored, "");
    for (const std::string& name : keptNames) expected = AsRestored(expected, restored, "/" + name);
    EXPECT_EQ(Differences(expected, restored), "") << "round " << round;
    keptInAll += items.size();
  }
  EXPECT_GE(keptInAll, 10u);
}

TEST_F(KeepScanTest, AFullStoreLeavesTheEntryOnTheDriveAndSaysSo) {
  const std::string small = scratch / "small";
  MakeFolder(small);
  const dw::testing::TmpfsMount disk(small, "64k");
  if (!disk.Mounted()) GTEST_SKIP() << disk.Error();
  store = small + "/Kept";
  MakeFolder(drive + "/Recycler");
  WriteBytes(drive + "/Recycler/big.exe", std::string(300000, 'w'));
  WriteBytes(drive + "/readme.txt", "owner's text");
  Attributes("readme.txt", 38);
  // Yes to the folder, No to removing it without a copy, Yes to the file.
  dialogs.answers = {Answer::kYes, Answer::kNo, Answer::kYes};
  Scan();
  const auto left = hostFiles.List(store);

  const auto messages = dialogs.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_THAT(messages[0].text, HasSubstr("Recycler"));
  // 293.0 KB of bytes in whole blocks, with its folder, the entry's own folder and manifest.
  EXPECT_THAT(messages[0].text, HasSubstr("A copy needs 308.0 KB"));
  EXPECT_THAT(messages[0].text, HasSubstr("It was not removed."));
  EXPECT_TRUE(hostFiles.Exists(drive + "/Recycler/big.exe"));
  // The small file fitted: it was kept and removed; no half-made copy of the other is left.
  EXPECT_FALSE(hostFiles.Exists(drive + "/readme.txt"));
  EXPECT_EQ(left.size(), 1u);
}

TEST_F(KeepScanTest, TheQuestionSaysACopyWillBeKept) {
  WriteBytes(drive + "/Autorun.inf", "[autorun]\r\nopen=x.exe\r\n");
  Scan();
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_THAT(dialogs.Questions()[0].details,
              ::testing::EndsWith("A copy will be kept; it can be restored later.\n"));
}

// Sets or clears the immutable flag, which makes removal fail even for root.
bool Immutable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

// The names of a folder in the order the file system lists them, as a removal meets them.
std::vector<std::string> ListingOrder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

// A stick formatted on Linux, on which some entries cannot be removed: the store lists only
// what really left it.
class RemovalRefusedTest : public KeepScanTest {
 protected:
  void SetUp() override {
    if (const std::string reason = dw::testing::Ext4Image::SkipReason(); !reason.empty()) {
      GTEST_SKIP() << reason;
    }
    MakeFolder(drive);
    if (!image.MountOn(drive)) GTEST_SKIP() << image.Error();
  }
  void TearDown() override {
    for (const std::string& path : immutable) Immutable(path, false);
  }
  void MakeImmutable(const std::string& path) {
    ASSERT_TRUE(Immutable(path, true)) << path;
    immutable.push_back(path);
  }
  std::vector<KeptItem> Kept() {
    KeptStore kept(Services());
    return kept.List();
  }

  dw::testing::Ext4Image image;
  std::vector<std::string> immutable;
};

TEST_F(RemovalRefusedTest, AnEntryThatStaysWholeLeavesNoCopy) {
  WriteBytes(drive + "/Autorun.inf", "[autorun]\r\nopen=x.exe\r\n");
  MakeImmutable(drive + "/Autorun.inf");
  MakeFolder(drive + "/System");
  WriteBytes(drive + "/System/only.exe", "MZ");
  MakeImmutable(drive + "/System/only.exe");
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  EXPECT_FALSE(dialogs.Reports().empty());  // the refused removals are told
  EXPECT_TRUE(hostFiles.Exists(drive + "/Autorun.inf"));
  EXPECT_TRUE(hostFiles.Exists(drive + "/System/only.exe"));
  EXPECT_TRUE(Kept().empty());
  EXPECT_TRUE(!hostFiles.IsFolder(store) || hostFiles.List(store).empty());
}

TEST_F(RemovalRefusedTest, AFolderPartlyRemovedKeepsItsCopyMarkedSo) {
  MakeFolder(drive + "/Recycler");
  for (const char* name : {"a.exe", "b.exe", "c.exe", "d.exe", "e.exe"}) {
    WriteBytes(drive + "/Recycler/" + name, std::string("MZ ") + name);
  }
  // The last one the removal meets cannot go, so all the others went before it.
  const std::vector<std::string> order = ListingOrder(drive + "/Recycler");
  ASSERT_EQ(order.size(), 5u);
  MakeImmutable(drive + "/Recycler/" + order.back());
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  EXPECT_EQ(ListingOrder(drive + "/Recycler"), std::vector<std::string>{order.back()});
  const std::vector<KeptItem> kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].partlyRemoved);
  EXPECT_THAT(kept[0].drivePath, ::testing::EndsWith("Recycler"));

  // Every file of it comes back, the one that stayed too.
  const std::string chosen = scratch / "chosen";
  MakeFolder(chosen);
  KeptStore store(Services());
  EXPECT_EQ(store.Restore(kept[0].id, chosen), RestoreOutcome::kRestored);
  EXPECT_EQ(ListingOrder(chosen + "/Recycler").size(), 5u);
}

// A worm-named folder that is the mount point of another file system: nothing of it is copied,
// no attribute is written there, and it is left alone even when the user insists.
TEST_F(KeepScanTest, AnotherFileSystemMountedOnARootFolderIsLeftAlone) {
  MakeFolder(drive + "/Recycler");
  dw::testing::TmpfsMount other(drive + "/Recycler", "1m");
  if (!other.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  WriteBytes(drive + "/Recycler/other.txt", "not the drive's");
  Attributes("Recycler", 0x16);
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();
  const auto messages = dialogs.Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_THAT(messages[0].text, HasSubstr("Another file system is mounted on Recycler"));
  EXPECT_TRUE(!hostFiles.IsFolder(store) || hostFiles.List(store).empty());
  EXPECT_EQ(dw::testing::ReadFile(drive + "/Recycler/other.txt"), "not the drive's");
}

}  // namespace
}  // namespace dw::keep
