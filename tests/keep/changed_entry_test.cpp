// What was asked about and copied is what goes, on a real ext4 stick through a loop device and
// on NTFS through ntfs-3g: an entry another program changes while the question waits or while
// its copy is made stays on the drive, and the scan says so; hard links in a worm's folder go by
// name, their data kept in the copy; what is restored has the attributes it had when kept.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/ext4_image.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "platform/long_work.h"
#include "scan/drive_scan.h"

namespace dw::keep {
namespace {

using dw::testing::MakeFolder;
using dw::testing::ReadFile;
using dw::testing::ScratchFolder;
using dw::testing::WriteFile;
using platform::Answer;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs the scan's work inline and lets `hook` act once: after the first bytes of a copy were
// read, or after the first entry of a removal went.
class MidCopyWork : public platform::LongWork {
 public:
  explicit MidCopyWork(std::function<void()> hook,
                       platform::WorkProgress::Unit when = platform::WorkProgress::Unit::kBytes)
      : hook_(std::move(hook)), when_(when) {}
  void Run(const std::string& what, const std::string&,
           const std::function<void(platform::WorkProgress&)>& work) override {
    Progress progress(what, hook_, when_);
    work(progress);
  }

 private:
  class Progress : public platform::SharedProgress {
   public:
    Progress(const std::string& what, std::function<void()>& hook, Unit when)
        : SharedProgress(what), hook_(hook), when_(when) {}
    void Add(std::uint64_t done) override {
      SharedProgress::Add(done);
      if (hook_ && CountUnit() == when_) std::exchange(hook_, nullptr)();
    }

   private:
    std::function<void()>& hook_;
    Unit when_;
  };
  std::function<void()> hook_;
  platform::WorkProgress::Unit when_;
};

// Writes `bytes` over the start of a file, its length unchanged, as an editor saving in place.
void Overwrite(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class ChangedEntryTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "ntfs") {
      if (const std::string reason = dw::testing::NtfsMount::SkipReason(); !reason.empty()) {
        GTEST_SKIP() << reason;
      }
      ntfs = std::make_unique<dw::testing::NtfsMount>();
      if (!ntfs->Mounted()) GTEST_SKIP() << ntfs->Error();
      drive = ntfs->Root();
      return;
    }
    if (const std::string reason = dw::testing::Ext4Image::SkipReason(); !reason.empty()) {
      GTEST_SKIP() << reason;
    }
    MakeFolder(drive);
    if (!image.MountOn(drive)) GTEST_SKIP() << image.Error();
  }

  StoreServices Services() { return {hostFiles, sha, places, store, {}}; }

  void Scan(platform::LongWork* work = nullptr) {
    Keeper keeper(Services());
    scan::ScanServices services{fs, dialogs, clock, scratch / "scan.log"};
    services.keeper = &keeper;
    services.work = work;
    scan::StartScanning(services, caption, history, drive);
  }

  std::vector<KeptItem> Kept() {
    if (!hostFiles.IsFolder(store)) return {};
    KeptStore kept(Services());
    return kept.List();
  }

  std::string AllMessages() const {
    std::string all;
    for (const auto& box : dialogs.Messages()) all += box.text + "\n";
    return all;
  }

  std::string AllQuestions() const {
    std::string all;
    for (const auto& box : dialogs.Questions()) all += box.text + "\n";
    return all;
  }

  ScratchFolder scratch;
  dw::testing::Ext4Image image;
  std::unique_ptr<dw::testing::NtfsMount> ntfs;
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

INSTANTIATE_TEST_SUITE_P(Sticks, ChangedEntryTest, ::testing::Values("ext4", "ntfs"));

// Rewritten in place, same length, while its copy is made: the copy lacks the new bytes, so the
// file stays, and no offer to remove it without a copy is made.
TEST_P(ChangedEntryTest, AFileRewrittenWhileItIsCopiedStays) {
  const std::string autorun = drive + "/Autorun.inf";
  WriteFile(autorun, "[autorun]\r\nopen=x.exe\r\n" + std::string(300000, 'a'));
  const std::string newBytes = "[autorun]\r\nopen=y.exe\r\n";
  MidCopyWork work([&] { Overwrite(autorun, newBytes); });
  dialogs.whenScriptEnds = Answer::kYes;
  Scan(&work);

  EXPECT_EQ(ReadFile(autorun).substr(0, newBytes.size()), newBytes);
  EXPECT_THAT(AllMessages(), HasSubstr("changed while its copy was made"));
  EXPECT_THAT(AllQuestions(), Not(HasSubstr("for good")));
  EXPECT_TRUE(Kept().empty());
  EXPECT_NE(caption.text, "Virus Removed Successfully");
}

// Asked about as a file, a folder of the owner's by the time the answer came: nothing of it goes.
TEST_P(ChangedEntryTest, AFileReplacedByAFolderWhileAskedStays) {
  const std::string autorun = drive + "/Autorun.inf";
  WriteFile(autorun, "[autorun]\r\nopen=x.exe\r\n");
  bool swapped = false;
  dialogs.onShow = [&](const fakes::RecordingDialogs::Box& box) {
    if (swapped || box.kind != fakes::RecordingDialogs::Box::Kind::kQuestion) return;
    swapped = true;
    ASSERT_EQ(::unlink(autorun.c_str()), 0);
    MakeFolder(autorun);
    WriteFile(autorun + "/mine.doc", "the owner's");
  };
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();

  ASSERT_TRUE(swapped);
  EXPECT_EQ(ReadFile(autorun + "/mine.doc"), "the owner's");
  EXPECT_THAT(AllMessages(), HasSubstr("is a folder now"));
  EXPECT_THAT(AllQuestions(), Not(HasSubstr("for good")));
  EXPECT_TRUE(Kept().empty());
  EXPECT_NE(caption.text, "Virus Removed Successfully");
}

// A worm's folder holding hard links, one to the owner's file outside it: every name in the
// folder goes, the data the owner's name holds stays, and the copy holds the bytes of each.
TEST_P(ChangedEntryTest, HardLinksInAWormFolderGoByName) {
  MakeFolder(drive + "/Recycler");
  WriteFile(drive + "/Recycler/worm.exe", "MZ worm");
  ASSERT_EQ(::link((drive + "/Recycler/worm.exe").c_str(), (drive + "/Recycler/copy.exe").c_str()),
            0);
  WriteFile(drive + "/owner.txt", "the owner's text");
  ASSERT_EQ(::link((drive + "/owner.txt").c_str(), (drive + "/Recycler/owner-link.txt").c_str()),
            0);
  dialogs.whenScriptEnds = Answer::kYes;
  Scan();

  EXPECT_FALSE(dw::testing::Exists(drive + "/Recycler")) << AllMessages();
  EXPECT_EQ(ReadFile(drive + "/owner.txt"), "the owner's text");
  EXPECT_THAT(AllMessages(), Not(HasSubstr("Application Error")));
  for (const auto& box : dialogs.Reports()) ADD_FAILURE() << box.text << "\n" << box.details;
  const auto kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  const std::string chosen = scratch / "chosen";
  MakeFolder(chosen);
  KeptStore restore(Services());
  EXPECT_EQ(restore.Restore(kept[0].id, chosen), RestoreOutcome::kRestored);
  EXPECT_EQ(ReadFile(chosen + "/Recycler/copy.exe"), "MZ worm");
  EXPECT_EQ(ReadFile(chosen + "/Recycler/owner-link.txt"), "the owner's text");
}

// A file that appears in a worm's folder while it is removed is not in the copy: it stays, with
// the folder, and the scan says so in plain words, with no failure report.
TEST_P(ChangedEntryTest, WhatAppearsDuringTheRemovalStaysAndIsToldPlainly) {
  MakeFolder(drive + "/Recycler");
  for (const char* name : {"a.exe", "b.exe", "c.exe"}) {
    WriteFile(drive + "/Recycler/" + name, std::string("MZ ") + name);
  }
  MidCopyWork work([&] { WriteFile(drive + "/Recycler/new.txt", "arrived"); },
                   platform::WorkProgress::Unit::kFiles);
  dialogs.whenScriptEnds = Answer::kYes;
  Scan(&work);

  EXPECT_EQ(ReadFile(drive + "/Recycler/new.txt"), "arrived");
  EXPECT_THAT(AllMessages(), HasSubstr("What is not in its copy stays on the drive"));
  EXPECT_THAT(AllMessages(), HasSubstr("new.txt"));
  for (const auto& box : dialogs.Reports()) ADD_FAILURE() << box.text << "\n" << box.details;
  const auto kept = Kept();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].partlyRemoved);
}

// A hidden + system file and a hidden folder, kept and removed, come back hidden and system,
// read through the same attribute channel the scan reads them by.
TEST_P(ChangedEntryTest, ARestoreGivesBackTheAttributesItHadWhenKept) {
  WriteFile(drive + "/notes.txt", "buy milk");
  MakeFolder(drive + "/Photos");
  WriteFile(drive + "/Photos/beach.jpg", "sand");
  // Planted as each file system keeps them.
  const auto plant = [&](const std::string& name, unsigned value) {
    if (ntfs) {
      dw::testing::SetNtfsAttributes(drive + "/" + name, value | (name == "Photos" ? 0x10 : 0));
    } else {
      ASSERT_TRUE(dw::testing::SetDosAttrib(drive + "/" + name, value));
    }
  };
  plant("notes.txt", 0x27);
  plant("Photos", 0x06);
  const auto root = fs.OpenRoot(drive);
  Keeper keeper(Services());
  keeper.Keep(*root, drive, "notes.txt", "E:\\notes.txt", false, scan::KeptKind::kRuled);
  const std::string notesId = keeper.LastId();
  keeper.Keep(*root, drive, "Photos", "E:\\Photos", true, scan::KeptKind::kRuled);
  const std::string photosId = keeper.LastId();
  const std::string back = drive + "/back";
  MakeFolder(back);

  KeptStore restore(Services());
  ASSERT_EQ(restore.Restore(notesId, back), RestoreOutcome::kRestored);
  ASSERT_EQ(restore.Restore(photosId, back), RestoreOutcome::kRestored);
  const auto restored = fs.OpenRoot(back);
  EXPECT_EQ(restored->GetAttributes("notes.txt") & 0x27u, 0x27u);
  EXPECT_EQ(restored->GetAttributes("Photos") & 0x17u, 0x16u);
  EXPECT_EQ(ReadFile(back + "/Photos/beach.jpg"), "sand");
}

}  // namespace
}  // namespace dw::keep
