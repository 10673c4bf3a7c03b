// Cancel at each point of keeping, removing and restoring, on the real Linux backend: what the
// drive and the store hold afterwards, and what the user is told.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/recording_dialogs.h"
#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "keep/restored_tree.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scratch_folder.h"
#include "platform/linux/tree_snapshot.h"
#include "platform/long_work.h"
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
using platform::WorkProgress;

// Runs the work on the calling thread and presses Cancel once `cancelWhen` says so, asked after
// every change of the progress. Keeps what each step said of itself.
class CancellingWork : public platform::LongWork {
 public:
  // One stretch of the work as it was reported, from one SetWhat to the next.
  struct Step {
    std::string what;
    std::uint64_t total = 0;
    WorkProgress::Unit unit = WorkProgress::Unit::kBytes;
    std::uint64_t done = 0;
  };
  // The default never cancels, so a test that leaves it alone sees the work run to its end.
  std::function<bool(const Step&)> cancelWhen = [](const Step&) { return false; };
  std::vector<Step> steps;
  std::vector<std::string> names;

  // Steps and names pile up over several calls on one object, so a test that wants a clean count
  // takes a fresh CancellingWork.
  void Run(const std::string& what, const std::string& name,
           const std::function<void(WorkProgress&)>& work) override {
    names.push_back(name);
    Progress progress(*this, what);
    work(progress);
  }

 private:
  // Cancelling here only sets a flag: the work has to ask Cancelled() and stop by itself. SetTotal
  // and Add write to steps.back(), which is there because the constructor calls SetWhat first.
  class Progress : public WorkProgress {
   public:
    Progress(CancellingWork& owner, const std::string& what) : owner_(owner) { SetWhat(what); }
    void SetWhat(const std::string& what) override {
      owner_.steps.push_back({what, 0, Unit::kBytes, 0});
      Check();
    }
    // Counting starts again from zero, so `done` holds only what was added since the total was
    // last set.
    void SetTotal(std::uint64_t total, Unit unit) override {
      owner_.steps.back().total = total;
      owner_.steps.back().unit = unit;
      owner_.steps.back().done = 0;
      Check();
    }
    void Add(std::uint64_t done) override {
      owner_.steps.back().done += done;
      Check();
    }
    bool Cancelled() const override { return cancelled_; }

   private:
    // Once set, the flag stays set for the rest of this Run, and cancelWhen is not asked again
    // even if its condition stops holding.
    void Check() { cancelled_ = cancelled_ || owner_.cancelWhen(owner_.steps.back()); }
    CancellingWork& owner_;
    bool cancelled_ = false;
  };
};

// Runs real scans of a folder holding one worm-named tree. Each test sets work.cancelWhen before
// the scan, then compares the drive with `before` and looks at the store, the messages and the
// history.
class KeepCancelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(drive);
    MakeFolder(drive + "/Recycler");
    MakeFolder(drive + "/Recycler/S-1-5");
    // Four files of 307200 bytes, filled with 'a' to 'd', make 1228800 bytes to copy.
    for (int i = 0; i < 4; ++i) {
      WriteBytes(drive + "/Recycler/S-1-5/part" + std::to_string(i), std::string(kPart, 'a' + i));
    }
    before = SnapshotTree(drive);
  }

  StoreServices Services() { return {hostFiles, sha, places, store, {}}; }

  // Scans the drive answering Yes to the Recycler question only.
  void ScanAnsweringYes() {
    // The scan gets only a pointer to this local keeper, so it must be done with it when
    // StartScanning returns.
    Keeper keeper(Services());
    dialogs.answers = {Answer::kYes};
    scan::ScanServices services{fs, dialogs, clock, scratch / "scan.log"};
    services.keeper = &keeper;
    services.work = &work;
    scan::StartScanning(services, caption, history, drive);
  }

  // Every name the store holds, complete entries and leftovers alike.
  std::vector<std::string> StoreNames() {
    // The store's folder need not exist when nothing was kept; a missing one counts as empty.
    return hostFiles.IsFolder(store) ? hostFiles.List(store) : std::vector<std::string>{};
  }

  static constexpr std::size_t kPart = 300 * 1024;
  // Members are built in this order: the paths below come from `scratch`, and `places` is given
  // `driveSource`, so both must stay above their users.
  ScratchFolder scratch;
  std::string drive = scratch / "drive";
  std::string store = scratch / "Kept";
  dw::testing::TreeSnapshot before;
  platform::linux_backend::LinuxFileSystem fs;
  platform::linux_backend::LinuxHostFiles hostFiles;
  platform::linux_backend::LinuxSha256 sha;
  platform::linux_backend::LinuxDriveSource driveSource;
  platform::linux_backend::LinuxDrivePlaces places{driveSource};
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::FakeCaption caption;
  fakes::FakeHistoryList history;
  CancellingWork work;
};

TEST_F(KeepCancelTest, KeepingTellsItsTotalAndEndsWithTheEntryGoneAndKept) {
  ScanAnsweringYes();
  ASSERT_GE(work.steps.size(), 2u);
  // One Run covers both the copying and the removal, so one progress and one Cancel serve them
  // both.
  EXPECT_EQ(work.names, std::vector<std::string>{drive + "/Recycler"});
  EXPECT_EQ(work.steps[0].what, "Keeping a copy of");
  EXPECT_EQ(work.steps[0].total, 4 * kPart);
  EXPECT_EQ(work.steps[0].done, 4 * kPart);
  EXPECT_EQ(work.steps.back().what, "Removing");
  // Four files, one inner folder and the folder itself.
  EXPECT_EQ(work.steps.back().done, 6u);
  EXPECT_FALSE(hostFiles.Exists(drive + "/Recycler"));
  EXPECT_EQ(KeptStore(Services()).List().size(), 1u);
  EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(KeepCancelTest, ACancelledKeepLeavesTheEntryAndNoCopyAndAsksNothingMore) {
  // The first file ends at exactly 307200 bytes, so the cancel comes only once bytes of a second
  // file are counted, with one file already copied whole.
  work.cancelWhen = [](const CancellingWork::Step& step) {
    return step.what == "Keeping a copy of" && step.done >= kPart + 1;
  };
  ScanAnsweringYes();
  EXPECT_EQ(Differences(before, SnapshotTree(drive)), "");
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(StoreNames().empty()) << StoreNames().front();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text,
            drive + "/Recycler: Keeping a copy was cancelled. It was not removed.");
  // Only the Recycler question: no offer to remove it without a copy.
  EXPECT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_TRUE(dialogs.Reports().empty());
}

TEST_F(KeepCancelTest, ACancelBetweenTheCopyAndTheRemovalForgetsTheCopy) {
  // This holds as soon as the step is named, with `done` still 0: the copy is complete but nothing
  // has left the drive.
  work.cancelWhen = [](const CancellingWork::Step& step) { return step.what == "Removing"; };
  ScanAnsweringYes();
  EXPECT_EQ(Differences(before, SnapshotTree(drive)), "");
  EXPECT_TRUE(StoreNames().empty()) << StoreNames().front();
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text,
            drive + "/Recycler: The removal was cancelled. It was not removed.");
}

TEST_F(KeepCancelTest, ACancelDuringTheRemovalKeepsTheWholeCopyMarkedPartlyRemoved) {
  // This step counts entries, not bytes, so the cancel comes after the second one is gone.
  work.cancelWhen = [](const CancellingWork::Step& step) {
    return step.what == "Removing" && step.done >= 2;
  };
  ScanAnsweringYes();
  // Two of the four files went; the rest is still there as it was, but for the folder they
  // left.
  const auto left = SnapshotTree(drive);
  auto expected = Touched(before, left, "/Recycler/S-1-5");
  // Dropping whatever is missing from the drive would excuse any loss, so the size check below
  // holds the loss to exactly two entries.
  std::erase_if(expected, [&](const auto& entry) { return left.count(entry.first) == 0; });
  EXPECT_EQ(expected.size(), before.size() - 2);
  EXPECT_EQ(Differences(expected, left), "");
  const auto items = KeptStore(Services()).List();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].partlyRemoved);
  // The size is that of the whole copy, including the files still on the drive.
  EXPECT_EQ(items[0].size, static_cast<std::int64_t>(4 * kPart));
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  EXPECT_EQ(dialogs.Messages()[0].text,
            drive +
                "/Recycler: The removal was cancelled; what is left of it is still on the "
                "drive. Its copy stays in Kept Items.");
  EXPECT_TRUE(dialogs.Reports().empty());
  // Nothing counts as removed: the threat is told as left on the drive.
  EXPECT_NE(history.items.back().find("1 threat was found but left on the drive."),
            std::string::npos);
}

TEST_F(KeepCancelTest, ACancelledRestoreLeavesNothingHalfWrittenAndTheCopyInTheStore) {
  // Taken before the scan, which removes the folder.
  const auto original = SnapshotTree(drive + "/Recycler");
  ScanAnsweringYes();
  KeptStore kept(Services());
  const std::string id = kept.List().at(0).id;
  const std::string back = scratch / "back";
  MakeFolder(back);
  // A restore goes over all the bytes twice, first checking the stored copy and then writing it
  // out; each pass is cancelled inside its second file.
  for (const char* stage : {"Checking the copy of", "Restoring"}) {
    CancellingWork restore;
    // Run's own first step is also called "Restoring", but its `done` is 0, so the byte count
    // keeps the cancel from coming before the check of the copy.
    restore.cancelWhen = [&](const CancellingWork::Step& step) {
      return step.what == stage && step.done >= kPart + 1;
    };
    EXPECT_THROW(restore.Run("Restoring", "Recycler",
                             [&](WorkProgress& progress) { kept.Restore(id, back, &progress); }),
                 platform::WorkCancelled)
        << stage;
    EXPECT_EQ(hostFiles.List(back), std::vector<std::string>{}) << stage;
    EXPECT_EQ(restore.steps.back().total, 4 * kPart) << stage;
  }
  // The same entry must still restore after two cancelled tries, into a folder they left empty; a
  // leftover of the same name would have it refused.
  EXPECT_EQ(kept.Restore(id, back), RestoreOutcome::kRestored);
  const auto restored = SnapshotTree(back + "/Recycler");
  // These snapshots start at Recycler itself, so "" stands for that folder.
  EXPECT_EQ(Differences(AsRestored(original, restored, ""), restored), "");
}

}  // namespace
}  // namespace dw::keep
