/*
 * Runs the whole drive scan against real file systems and checks what it asks, what it removes and
 * what it leaves. Each test runs once per drive kind: SetUp builds the drive or skips, the test
 * plants entries, Scan runs the scanner on the drive's root, and the recorded questions and the
 * disk are then compared. Link targets and the scan log live in a second folder outside the drive,
 * so a removal that followed a link would show there. Planting has to come before Scan, and the
 * answer to give has to be set before it too.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/scratch_folder.h"
#include "scan/drive_scan.h"

namespace dw::platform::linux_backend {
namespace {

using dw::testing::Exists;
using dw::testing::MakeFolder;
using dw::testing::MakeLink;
using dw::testing::ScratchFolder;
using dw::testing::WriteFile;
using ::testing::ElementsAre;
using ::testing::Pair;

// A drive root whose entries carry real DOS attributes: an NTFS volume through ntfs-3g, or the
// local disk with user.DOSATTRIB as Samba keeps it.
class RealDrive {
 public:
  // Tests hold the drive through a base pointer, so the derived mount or folder is released only
  // because this is virtual.
  virtual ~RealDrive() = default;
  virtual std::string Root() const = 0;
  virtual void SetAttributes(const std::string& path, unsigned value) = 0;
};

class NtfsDrive : public RealDrive {
 public:
  std::string Root() const override { return mount.Root(); }
  void SetAttributes(const std::string& path, unsigned value) override {
    dw::testing::SetNtfsAttributes(path, value);
  }
  dw::testing::NtfsMount mount;
};

class SambaDrive : public RealDrive {
 public:
  std::string Root() const override { return folder.Path(); }
  void SetAttributes(const std::string& path, unsigned value) override {
    dw::testing::SetDosAttrib(path, value);
  }
  ScratchFolder folder;
};

// Any kind other than "ntfs" gives the Samba drive. A non-empty `skip` means the drive must not be
// used, even when a pointer comes back: a failed mount returns the object along with its error.
std::unique_ptr<RealDrive> MakeDrive(const std::string& kind, std::string& skip) {
  if (kind == "ntfs") {
    skip = dw::testing::NtfsMount::SkipReason();
    // Returns before an NtfsDrive is built, since its member would try to mount where that cannot
    // work.
    if (!skip.empty()) return nullptr;
    auto drive = std::make_unique<NtfsDrive>();
    if (!drive->mount.Mounted()) skip = drive->mount.Error();
    return drive;
  }
  auto drive = std::make_unique<SambaDrive>();
  if (!dw::testing::KeepsDosAttrib(drive->folder.Path())) {
    skip = "the build folder's file system keeps no user xattrs";
  }
  return drive;
}

class RealDriveScanTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string skip;
    drive = MakeDrive(GetParam(), skip);
    // Must stay ahead of Root(): the drive can be null here. Skipping in SetUp also keeps the test
    // body from running.
    if (!skip.empty()) GTEST_SKIP() << skip;
    root = drive->Root();
  }

  std::string At(const std::string& name) const { return root + "/" + name; }

  // Every rule once, with entries that must never be offered beside them.
  void PlantTraces() {
    MakeFolder(outside.Path() + "/target");
    WriteFile(outside / "target/inside.txt");
    WriteFile(outside / "target.exe");

    MakeFolder(At("Recycler"));
    MakeFolder(At("Recycler/S-1-5-21"));
    WriteFile(At("Recycler/S-1-5-21/worm.exe"));
    // A link inside a folder that gets deleted: the removal must drop the link and leave
    // target/inside.txt outside the drive.
    MakeLink(outside / "target", At("Recycler/S-1-5-21/link"));
    MakeFolder(At("RECYCLER"));  // letter case differs: not the worm's folder
    MakeFolder(At("System"));
    drive->SetAttributes(At("System"), 0x16);
    WriteFile(At("recycler.EXE"));
    MakeLink(outside / "target.exe", At("Purger.exe"));
    WriteFile(At("AutoRun.inf"));
    // The value is a sum of DOS attribute bits, with hidden as 2 and system as 4. 39, 38 and 7
    // contain both and those files are offered by attribute; 34 is 32 + 2 and lacks system, as
    // does plain 2, so photo.jpg and notes.txt must never be asked about.
    drive->SetAttributes(At("AutoRun.inf"), 39);
    WriteFile(At("readme.txt"));
    drive->SetAttributes(At("readme.txt"), 38);
    WriteFile(At("locked.dat"));
    drive->SetAttributes(At("locked.dat"), 7);
    WriteFile(At("photo.jpg"));
    drive->SetAttributes(At("photo.jpg"), 34);
    WriteFile(At("notes.txt"));
    drive->SetAttributes(At("notes.txt"), 2);
  }

  std::vector<std::pair<std::string, std::string>> Questions() const {
    std::vector<std::pair<std::string, std::string>> asked;
    for (const auto& box : dialogs.Questions()) asked.emplace_back(box.title, box.text);
    return asked;
  }

  void Scan() {
    // The log is written outside the drive, so it never becomes an entry of the root being
    // scanned.
    const scan::ScanServices services{fs, dialogs, clock, outside / "scan.log"};
    scan::StartScanning(services, caption, history, root);
  }

  // Declared first and so destroyed last, after the file system object and the fakes that worked
  // on it.
  std::unique_ptr<RealDrive> drive;
  std::string root;
  ScratchFolder outside;
  LinuxFileSystem fs;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList history;
};

constexpr const char* kHigh = "RAV EVAVO REDOVER ";
constexpr const char* kVirus = "VIRUS FILE REMOVER ";

TEST_P(RealDriveScanTest, EveryRuleOnRealAttributes) {
  PlantTraces();
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();

  // Folder order follows the file system, so only the set of folder questions is fixed.
  const auto asked = Questions();
  // An ASSERT because the slices below step up to five past begin(), which would be invalid on a
  // shorter list. Seven is two folders, three fixed names and two files by attribute; AutoRun.inf
  // is already gone when the attribute questions come.
  ASSERT_EQ(asked.size(), 7u);
  EXPECT_THAT(std::vector(asked.begin(), asked.begin() + 2),
              ::testing::UnorderedElementsAre(
                  Pair(kHigh, "Folder <Recycler> found with high risk, delete it  ?"),
                  Pair(kHigh, "Folder <System> found with high risk, delete it  ?")));
  // These three come in a fixed order and show the rule's own spelling: recycler.EXE on the drive
  // is asked about as Recycler.exe. The attribute questions further down show the stored name
  // instead.
  EXPECT_THAT(
      std::vector(asked.begin() + 2, asked.begin() + 5),
      ElementsAre(Pair(kHigh, "Threat <Recycler.exe> found with high risk, delete it  ?"),
                  Pair(kHigh, "High Risk <Purger.exe> found with high risk, delete it  ?"),
                  Pair(kHigh, "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?")));
  EXPECT_THAT(std::vector(asked.begin() + 5, asked.end()),
              ::testing::UnorderedElementsAre(
                  Pair(kVirus, "Malicious file " + root + "/readme.txt found delete it  ?"),
                  Pair(kVirus, "Malicious file " + root + "/locked.dat found delete it  ?")));
  // The message is evaluated only when the check fails, so indexing the first report is fine with
  // an empty list.
  EXPECT_TRUE(dialogs.Reports().empty()) << dialogs.Reports()[0].text;

  for (const char* gone : {"Recycler", "System", "recycler.EXE", "Purger.exe", "AutoRun.inf",
                           "readme.txt", "locked.dat"}) {
    EXPECT_FALSE(Exists(At(gone))) << gone;
  }
  for (const char* kept : {"RECYCLER", "photo.jpg", "notes.txt"})
    EXPECT_TRUE(Exists(At(kept))) << kept;
  EXPECT_TRUE(Exists(outside / "target/inside.txt"));
  EXPECT_TRUE(Exists(outside / "target.exe"));
  EXPECT_EQ(caption.text, "Virus Removed Successfully");
}

TEST_P(RealDriveScanTest, AnsweringNoChangesNothingAndReoffersAKeptAutorun) {
  PlantTraces();
  Scan();
  const auto asked = Questions();
  // One question more than when everything is removed: AutoRun.inf, kept after its question by
  // name, is still there for the attribute pass. Eight questions still mean seven threats, as the
  // caption below counts the file once.
  ASSERT_EQ(asked.size(), 8u);
  EXPECT_THAT(std::vector(asked.begin() + 5, asked.end()),
              ::testing::UnorderedElementsAre(
                  Pair(kVirus, "Malicious file " + root + "/AutoRun.inf found delete it  ?"),
                  Pair(kVirus, "Malicious file " + root + "/readme.txt found delete it  ?"),
                  Pair(kVirus, "Malicious file " + root + "/locked.dat found delete it  ?")));
  for (const char* kept : {"Recycler/S-1-5-21/worm.exe", "System", "recycler.EXE", "Purger.exe",
                           "AutoRun.inf", "readme.txt", "locked.dat"}) {
    EXPECT_TRUE(Exists(At(kept))) << kept;
  }
  // Threats declined are never recorded as "no threats".
  EXPECT_EQ(caption.text, "Threats Left on " + root + " (7 threats found, none removed)");
  // The fixed clock makes the whole history line predictable, time included.
  EXPECT_THAT(history.items, ElementsAre("USB was scanned on 8/31/2021 3:05:09 PM and 7 threats "
                                         "were found but left on the drive."));
}

// Links named like the worm's entries that point off the drive: what they point at survives.
TEST_P(RealDriveScanTest, LinksNamedLikeThreatsLeaveTheirTargetsAlone) {
  MakeFolder(outside.Path() + "/target");
  WriteFile(outside / "target/inside.txt");
  WriteFile(outside / "target.inf");
  MakeLink(outside / "target", At("System"));
  MakeLink(outside / "target", At("Recycler"));
  MakeLink(outside / "target.inf", At("Autorun.inf"));
  // Yes to every question, so the targets survive because removal acts on the link and not because
  // it was declined.
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();

  EXPECT_FALSE(Exists(At("Autorun.inf")));
  EXPECT_TRUE(Exists(outside / "target/inside.txt"));
  EXPECT_TRUE(Exists(outside / "target.inf"));
  EXPECT_TRUE(dialogs.Reports().empty());
}

// The parameter doubles as the test name's suffix, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Drives, RealDriveScanTest, ::testing::Values("ntfs", "samba"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace dw::platform::linux_backend
