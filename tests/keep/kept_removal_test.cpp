// A folder's removal after its copy was kept, on a real ext4 stick while something else writes
// to it: only what the copy holds leaves the drive, and the store says what stayed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/ext4_image.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "scan/drive_scan.h"

namespace dw::keep {
namespace {

using dw::testing::MakeFolder;
using dw::testing::ScratchFolder;
using dw::testing::WriteBytes;
using ::testing::HasSubstr;

// The names under `folder`, relative to it, folders with a trailing "/".
std::set<std::string> TreeNames(const std::string& folder, const std::string& prefix = "") {
  std::set<std::string> names;
  platform::linux_backend::LinuxHostFiles files;
  if (!files.IsFolder(folder)) return names;
  for (const std::string& name : files.List(folder)) {
    const std::string path = folder + "/" + name;
    if (files.IsFolder(path)) {
      names.insert(prefix + name + "/");
      for (const std::string& inner : TreeNames(path, prefix + name + "/")) names.insert(inner);
    } else {
      names.insert(prefix + name);
    }
  }
  return names;
}

class KeptRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string reason = dw::testing::Ext4Image::SkipReason(); !reason.empty()) {
      GTEST_SKIP() << reason;
    }
    MakeFolder(drive);
    if (!image.MountOn(drive)) GTEST_SKIP() << image.Error();
  }

  StoreServices Services() { return {hostFiles, sha, places, store, {}}; }

  // Five files of `size` bytes in Recycler and one in Recycler/S-1-5.
  void PlantRecycler(std::size_t size) {
    MakeFolder(drive + "/Recycler");
    MakeFolder(drive + "/Recycler/S-1-5");
    for (const char* name : {"a.exe", "b.exe", "c.exe", "d.exe", "e.exe"}) {
      WriteBytes(drive + "/Recycler/" + name, std::string(size, name[0]));
    }
    WriteBytes(drive + "/Recycler/S-1-5/desktop.ini", "[.ShellClassInfo]");
  }

  std::vector<KeptItem> Kept() {
    KeptStore kept(Services());
    return kept.List();
  }

  // What restoring the only kept item into a fresh folder gives back.
  std::set<std::string> RestoredNames() {
    const std::vector<KeptItem> kept = Kept();
    if (kept.size() != 1) return {};
    const std::string chosen = scratch / "chosen";
    MakeFolder(chosen);
    KeptStore store(Services());
    EXPECT_EQ(store.Restore(kept[0].id, chosen), RestoreOutcome::kRestored);
    return TreeNames(chosen + "/Recycler");
  }

  ScratchFolder scratch;
  std::string drive = scratch / "drive";
  std::string store = scratch / "Kept";
  dw::testing::Ext4Image image;
  platform::linux_backend::LinuxHostFiles hostFiles;
  platform::linux_backend::LinuxSha256 sha;
  platform::linux_backend::LinuxDriveSource driveSource;
  platform::linux_backend::LinuxDrivePlaces places{driveSource};
};

const std::set<std::string> kPlanted = {
    "S-1-5/", "S-1-5/desktop.ini", "a.exe", "b.exe", "c.exe", "d.exe", "e.exe"};

// What a writer does to the folder at the removal's n-th step, and what must be found after.
struct WriterCase {
  const char* what;
  int atStep;
  std::function<void(const std::string& recycler)> write;
  std::set<std::string> leftOnDrive;  // relative to Recycler
  const char* noted;                  // in the store's note of what stayed; "" when all of it went
};

TEST_F(KeptRemovalTest, OnlyWhatTheCopyHoldsLeavesTheDrive) {
  const WriterCase cases[] = {
      {"nothing written", 1, [](const std::string&) {}, {}, ""},
      {"a new file beside the kept ones",
       2,
       [](const std::string& r) { WriteBytes(r + "/new.bin", "sync"); },
       {"new.bin"},
       "Recycler/new.bin"},
      {"a new file in a kept subfolder",
       1,
       [](const std::string& r) { WriteBytes(r + "/S-1-5/late.ini", "late"); },
       {"S-1-5/", "S-1-5/late.ini"},
       "Recycler/S-1-5/late.ini"},
      {"a new subfolder",
       3,
       [](const std::string& r) {
         MakeFolder(r + "/fresh");
         WriteBytes(r + "/fresh/x", "x");
       },
       {"fresh/", "fresh/x"},
       "Recycler/fresh"},
      {"a kept file written again",
       1,
       [](const std::string& r) { WriteBytes(r + "/c.exe", "rewritten"); },
       {"c.exe"},
       "Recycler/c.exe"},
      {"a kept file replaced by another of its name",
       1,
       [](const std::string& r) {
         ::unlink((r + "/d.exe").c_str());
         WriteBytes(r + "/d.exe", std::string(1000, 'd'));
       },
       {"d.exe"},
       "Recycler/d.exe"},
  };
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.what);
    dw::testing::RemoveAll(drive + "/Recycler");
    dw::testing::RemoveAll(store);
    PlantRecycler(1000);
    platform::linux_backend::LinuxOpenedRoot opened(drive);
    Keeper keeper(Services());
    keeper.Keep(opened, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
    int step = 0;
    std::string failure;
    try {
      keeper.RemoveKept(opened, "Recycler", [&] {
        if (++step == c.atStep) c.write(drive + "/Recycler");
      });
    } catch (const platform::PlatformError& e) {
      failure = e.what();
      keeper.RemovalFailed(opened, "Recycler");
    }
    const std::set<std::string> left = TreeNames(drive + "/Recycler");
    const std::vector<KeptItem> kept = Kept();
    ASSERT_EQ(kept.size(), 1u) << failure;
    if (std::string(c.noted).empty()) {
      EXPECT_FALSE(hostFiles.Exists(drive + "/Recycler"));
      EXPECT_EQ(failure, "");
      EXPECT_FALSE(kept[0].partlyRemoved);
    } else {
      EXPECT_EQ(left, c.leftOnDrive);
      EXPECT_THAT(failure, HasSubstr("What is not in its copy stays on the drive"));
      EXPECT_TRUE(kept[0].partlyRemoved);
      std::string noted = std::string("Still on the drive: E:\\") + c.noted;
      std::replace(noted.begin(), noted.end(), '/', '\\');
      EXPECT_THAT(kept[0].leftNote, HasSubstr(noted));
    }
    // The copy holds every planted entry as it was planted.
    EXPECT_EQ(RestoredNames(), kPlanted);
    dw::testing::RemoveAll(scratch / "chosen");
  }
}

// A removal that fails with only new entries beside a whole copy forgets the copy: the
// decision is by identity, so an added file never makes up for a removed one or the reverse.
TEST_F(KeptRemovalTest, AfterAFailedRemovalIdentitiesDecideNeverCounts) {
  PlantRecycler(100);
  platform::linux_backend::LinuxOpenedRoot opened(drive);
  Keeper keeper(Services());
  keeper.Keep(opened, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
  // As many entries as were kept are still there, but one kept file was swapped for a new one.
  ::unlink((drive + "/Recycler/a.exe").c_str());
  WriteBytes(drive + "/Recycler/other.exe", "new");
  keeper.RemovalFailed(opened, "Recycler");
  ASSERT_EQ(Kept().size(), 1u);
  EXPECT_TRUE(Kept()[0].partlyRemoved);
  EXPECT_THAT(Kept()[0].leftNote, HasSubstr("Recycler\\other.exe"));

  // Everything kept still there, plus a new file: nothing left the drive, the copy goes.
  dw::testing::RemoveAll(drive + "/Recycler");
  dw::testing::RemoveAll(store);
  PlantRecycler(100);
  Keeper again(Services());
  again.Keep(opened, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
  WriteBytes(drive + "/Recycler/other.exe", "new");
  again.RemovalFailed(opened, "Recycler");
  EXPECT_TRUE(Kept().empty());
}

// A real writer adding files while the scan keeps and removes Recycler: every file it wrote is
// still on the drive, and every planted file that left the drive is in the copy.
TEST_F(KeptRemovalTest, AConcurrentWriterLosesNothing) {
  PlantRecycler(2 * 1024 * 1024);  // as much as the small stick holds with room to write
  std::atomic<bool> stop = false;
  std::vector<std::string> written;
  std::thread writer([&] {
    for (int i = 0; !stop && i < 400; ++i) {
      const std::string name = "sync-" + std::to_string(i) + ".part";
      // Each file is written whole beside the folder and then moved in, as a sync tool does; a
      // file still being written when it is removed is beyond what identity can tell.
      WriteBytes(drive + "/" + name, std::string(1024, 's'));
      if (::rename((drive + "/" + name).c_str(), (drive + "/Recycler/" + name).c_str()) == 0) {
        written.push_back(name);
      } else {
        ::unlink((drive + "/" + name).c_str());  // the folder is gone
      }
      ::usleep(1000);
    }
  });
  Keeper keeper(Services());
  platform::linux_backend::LinuxFileSystem fs;
  fakes::RecordingDialogs dialogs;
  dialogs.whenScriptEnds = platform::Answer::kYes;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList history;
  scan::ScanServices services{fs, dialogs, clock, scratch / "scan.log"};
  services.keeper = &keeper;
  scan::StartScanning(services, caption, history, drive);
  stop = true;
  writer.join();

  const std::set<std::string> left = TreeNames(drive + "/Recycler");
  const std::vector<KeptItem> kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  const std::set<std::string> restored = RestoredNames();
  // What the writer moved in before the copy was made is in the copy; what came later stays.
  std::size_t lost = 0;
  for (const std::string& name : written) {
    lost += left.count(name) == 0 && restored.count(name) == 0 ? 1 : 0;
  }
  EXPECT_EQ(lost, 0u) << written.size() << " written";
  for (const std::string& name : kPlanted) {
    EXPECT_TRUE(left.count(name) != 0 || restored.count(name) != 0) << name;
  }
  EXPECT_EQ(kept[0].partlyRemoved, !left.empty());
}

}  // namespace
}  // namespace dw::keep
