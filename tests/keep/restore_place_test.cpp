// A restore "to its place" goes back only to the very drive the entry left: found by the absolute
// path recorded when it was kept, and told by its label and serial number.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <functional>

#include "keep/keep_store_fixture.h"
#include "keep/manifest.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_drive_source.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_opened_root.h"
#include "platform/long_work.h"
#include "platform/platform_error.h"

namespace dw::keep {
namespace {

using dw::testing::MakeFolder;
using dw::testing::ReadBytes;
using dw::testing::WriteBytes;

// Runs with the current folder changed, and changes it back.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) {
    char here[PATH_MAX];
    if (::getcwd(here, sizeof here) != nullptr) previous_ = here;
    if (::chdir(folder.c_str()) != 0) ADD_FAILURE() << "cannot go into " << folder;
  }
  ~InFolder() {
    if (::chdir(previous_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous_;
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string previous_;
};

class RestorePlaceTest : public KeepStoreTest {};

// A scan of a drive given by a relative path, restored later from another current folder: the
// entry goes back onto that drive, never beside the current folder.
TEST_F(RestorePlaceTest, ADriveGivenByARelativePathIsFoundByItsAbsolutePath) {
  MakeFolder(scratch / "sticks");
  MakeFolder(scratch / "sticks/mine");
  MakeFolder(scratch / "elsewhere");
  MakeFolder(scratch / "elsewhere/sticks");
  MakeFolder(scratch / "elsewhere/sticks/mine");
  WriteBytes(scratch / "sticks/mine/Autorun.inf", "[autorun]");
  platform::linux_backend::LinuxDriveSource source;
  platform::linux_backend::LinuxDrivePlaces realPlaces(source);
  const StoreServices services{files, sha, realPlaces, store, [] { return 1700000000; }};
  std::string id;
  {
    const InFolder in(scratch.Path());
    platform::linux_backend::LinuxOpenedRoot opened("sticks/mine");
    Keeper keeper(services);
    keeper.Keep(opened, "sticks/mine", "Autorun.inf", "sticks/mine/Autorun.inf", false,
                scan::KeptKind::kRuled);
    opened.RemoveFile("Autorun.inf");
    id = keeper.LastId();
  }
  KeptStore kept(services);
  ASSERT_EQ(kept.List().size(), 1u);
  EXPECT_EQ(kept.List()[0].drive, scratch / "sticks/mine");
  EXPECT_EQ(kept.List()[0].location, scratch / "sticks/mine");
  {
    const InFolder in(scratch / "elsewhere");
    EXPECT_EQ(kept.Restore(id, std::nullopt), RestoreOutcome::kRestored);
  }
  EXPECT_EQ(ReadBytes(scratch / "sticks/mine/Autorun.inf"), "[autorun]");
  EXPECT_FALSE(files.Exists(scratch / "elsewhere/sticks/mine/Autorun.inf"));
}

// What is at the recorded place now decides whether the entry goes back there.
TEST_F(RestorePlaceTest, ALabelOrSerialThatDiffersRefusesThePlace) {
  struct Case {
    const char* what;
    std::string keptDrive;
    std::optional<std::uint32_t> keptSerial;
    std::string nowLabel;
    std::optional<std::uint32_t> nowSerial;
    RestoreOutcome outcome;
  } cases[] = {
      {"the same stick", "E:", 0x1234abcd, "KINGSTON", 0x1234abcd, RestoreOutcome::kRestored},
      {"another serial under the same label", "E:", 0x1234abcd, "KINGSTON", 0x0badf00d,
       RestoreOutcome::kDriveAbsent},
      {"another label", "E:", 0x1234abcd, "OTHER", 0x1234abcd, RestoreOutcome::kDriveAbsent},
      {"no serial recorded by an older keep", "E:", std::nullopt, "KINGSTON", 0x1234abcd,
       RestoreOutcome::kRestored},
      {"a folder with another serial", "", 0x1234abcd, "", 0x0badf00d,
       RestoreOutcome::kDriveAbsent},
      {"a folder recorded by a relative path", "sticks/mine", std::nullopt, "", std::nullopt,
       RestoreOutcome::kDriveAbsent},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "x" + std::to_string(++round) + ".exe";
    WriteBytes(drive + "/" + name, "MZ");
    const std::string id = KeepAndRemove(name, false);
    // The manifest as the keep described the drive.
    const std::string path = store + "/" + id + "/manifest.json";
    Manifest manifest = ParseManifest(ReadBytes(path));
    const std::string keptDrive = c.keptDrive.empty() ? drive : c.keptDrive;
    manifest.item.drive = keptDrive;
    manifest.item.serial = c.keptSerial;
    manifest.item.label = c.keptDrive == "E:" ? "KINGSTON" : "";
    dw::testing::RemoveAll(path);
    WriteBytes(path, ManifestJson(manifest));
    places.places[keptDrive] = {drive, c.nowLabel, c.nowSerial};

    KeptStore kept(Services());
    EXPECT_EQ(kept.Restore(id, std::nullopt), c.outcome);
    EXPECT_EQ(files.Exists(drive + "/" + name), c.outcome == RestoreOutcome::kRestored);
  }
}

// A file kept from inside a folder of the drive goes back into that folder, made again when it
// is gone, and never through a link that took the folder's name.
TEST_F(RestorePlaceTest, AFileFromInsideAFolderGoesBackIntoThatFolder) {
  const std::string outside = scratch / "outside";
  MakeFolder(outside);
  struct Case {
    const char* what;
    std::function<void()> meanwhile;  // what became of the folder since the keep
    std::string restoredAt;           // relative to the drive; empty when refused
  } cases[] = {
      {"the folder is still there", [] {}, "Hidden/worm.exe"},
      {"the folder is gone", [&] { dw::testing::RemoveAll(drive + "/Hidden"); }, "Hidden/worm.exe"},
      {"a link to a folder elsewhere took its name",
       [&] {
         dw::testing::RemoveAll(drive + "/Hidden");
         dw::testing::MakeLink(outside, drive + "/Hidden");
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dw::testing::RemoveAll(drive + "/Hidden");
    MakeFolder(drive + "/Hidden");
    WriteBytes(drive + "/Hidden/worm.exe", "MZ payload");
    dw::testing::FolderRoot hidden(drive + "/Hidden");
    Keeper keeper(Services());
    keeper.Keep(hidden, "E:", "worm.exe", "E:\\Hidden\\worm.exe", false,
                scan::KeptKind::kWormPayload);
    hidden.RemoveFile("worm.exe");
    c.meanwhile();

    KeptStore kept(Services());
    if (c.restoredAt.empty()) {
      EXPECT_THROW(kept.Restore(keeper.LastId(), std::nullopt), platform::PlatformError);
    } else {
      EXPECT_EQ(kept.Restore(keeper.LastId(), std::nullopt), RestoreOutcome::kRestored);
      EXPECT_EQ(ReadBytes(drive + "/" + c.restoredAt), "MZ payload");
      EXPECT_EQ(kept.LastRestoredPath(), drive + "/" + c.restoredAt);
    }
    EXPECT_FALSE(files.Exists(drive + "/worm.exe"));
    EXPECT_TRUE(files.List(outside).empty());
  }
}

// A restore cut short takes away the folder it made for the entry as well.
TEST_F(RestorePlaceTest, AFolderMadeForARestoreThatFailsGoesAgain) {
  MakeFolder(drive + "/Hidden");
  WriteBytes(drive + "/Hidden/worm.exe", "MZ payload");
  dw::testing::FolderRoot hidden(drive + "/Hidden");
  Keeper keeper(Services());
  keeper.Keep(hidden, "E:", "worm.exe", "E:\\Hidden\\worm.exe", false,
              scan::KeptKind::kWormPayload);
  dw::testing::RemoveAll(drive + "/Hidden");

  // Cancelled as soon as the folder is back.
  class CancelOnceMade : public platform::WorkProgress {
   public:
    explicit CancelOnceMade(std::string folder) : folder_(std::move(folder)) {}
    void SetWhat(const std::string&) override {}
    void SetTotal(std::uint64_t, Unit) override {}
    void Add(std::uint64_t) override {}
    bool Cancelled() const override { return files_.IsFolder(folder_); }

   private:
    std::string folder_;
    mutable platform::linux_backend::LinuxHostFiles files_;
  } progress(drive + "/Hidden");
  KeptStore kept(Services());
  try {
    kept.Restore(keeper.LastId(), std::nullopt, &progress);
    ADD_FAILURE() << "restored";
  } catch (const platform::WorkCancelled& cancelled) {
    EXPECT_EQ(cancelled.Note(), "");
  }
  EXPECT_TRUE(files.List(drive).empty());
}

}  // namespace
}  // namespace dw::keep
