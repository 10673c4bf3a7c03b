// What the Kept Items windows decide, watched through a view in memory: which question comes
// when, what each message says, and how the list keeps the rows chosen.
#include "shell/kept_items_flow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/fixed_clock.h"
#include "fakes/recording_kept_items_view.h"
#include "fakes/scripted_kept_items.h"

namespace dw::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Store = fakes::ScriptedKeptItems;

const std::string kWormQuestion =
    "warn: F:\\x.vbe was removed as a worm's program; restoring it lets the worm start again "
    "from this drive. Restore it anyway?";
const std::string kAbsent =
    "tell: F:\\x.vbe cannot go back to its place: the drive STICK (F:) is not present.\n\nChoose "
    "a folder to restore it into.";
const std::string kFolderQuestion = "folder: Choose a folder to restore F:\\x.vbe into";

// A worm's program kept from a stick, and a file kept from another one.
class KeptItemsFlowTest : public ::testing::Test {
 protected:
  KeptItemsFlowTest() {
    store.items = {Store::Item("2", 1'800'000'000, "F:", "F:\\x.vbe", 10),
                   Store::Item("1", 1'700'000'000, "E:", "E:\\report.doc", 5000)};
    store.items[0].kind = scan::KeptKind::kWormPayload;
    store.items[0].label = "STICK";
    flow.SetStore(&store);
    flow.Refresh();
  }
  void Choose(std::vector<std::size_t> rows) { view.selected = std::move(rows); }

  Store store;
  fakes::FixedClock clock;
  fakes::RecordingKeptItemsView view;
  KeptItemsFlow flow{view, clock};
};

// A stick that is not plugged in is told of first, with a folder to choose; only a restore that
// can happen is asked about.
TEST_F(KeptItemsFlowTest, AnAbsentStickIsToldBeforeTheWormsQuestion) {
  store.absent = {"2"};
  const struct {
    std::optional<std::string> folder;
    bool yes;
    std::vector<std::string> seen;
    std::size_t restores;
  } cases[] = {
      {std::nullopt, true, {kAbsent, kFolderQuestion}, 0},
      {"/home/ann/Rescued", false, {kAbsent, kFolderQuestion, kWormQuestion}, 0},
      {"/home/ann/Rescued",
       true,
       {kAbsent, kFolderQuestion, kWormQuestion,
        "ask: F:\\x.vbe was restored into /home/ann/Rescued.\n\nForget the kept copy now? It is "
        "deleted for good and can no longer be restored."},
       1},
  };
  for (const auto& c : cases) {
    view.seen.clear();
    store.restores.clear();
    view.folders = {c.folder};
    view.answers = {c.yes};
    Choose({0});
    flow.RestoreSelected();
    EXPECT_EQ(view.seen, c.seen);
    ASSERT_EQ(store.restores.size(), c.restores);
    if (c.restores > 0) {
      EXPECT_EQ(store.restores[0].folder, "/home/ann/Rescued");
    }
  }
}

// With the stick there the worm's question comes first, and a No restores nothing.
TEST_F(KeptItemsFlowTest, APresentSticksWormPartIsAskedAboutFirst) {
  Choose({0});
  view.answers = {false};
  flow.RestoreSelected();
  EXPECT_THAT(view.seen, ElementsAre(kWormQuestion));
  EXPECT_THAT(store.restores, IsEmpty());
}

// Among many, entries of absent sticks are not tried; the worm's question counts only the
// others, and none is asked when nothing could go back.
TEST_F(KeptItemsFlowTest, ManyLeaveOutTheEntriesOfAbsentSticks) {
  store.items.push_back(Store::Item("0", 1'600'000'000, "G:", "G:\\y.lnk", 1));
  store.items[2].kind = scan::KeptKind::kWormShortcut;
  flow.Refresh();
  store.absent = {"2"};
  Choose({0, 1, 2});
  view.answers = {true, false};
  flow.RestoreSelected();
  ASSERT_EQ(view.seen.size(), 2u);
  EXPECT_EQ(view.seen[0],
            "warn: 1 of the 2 were removed as a worm's shortcuts or programs; restoring them "
            "lets the worm start again from their drive. Restore them anyway?");
  EXPECT_EQ(view.seen[1].rfind("ask: 2 items were restored to their original places.\n\nNot "
                               "restored (restore each on its own to choose a folder for it):\n"
                               "F:\\x.vbe cannot go back to its place: the drive STICK (F:) is "
                               "not present.\n\nForget",
                               0),
            0u)
      << view.seen[1];
  ASSERT_EQ(store.restores.size(), 2u);
  EXPECT_EQ(store.restores[0].id, "1");
  EXPECT_EQ(store.restores[1].id, "0");

  store.absent = {"2", "0"};
  view.seen.clear();
  Choose({0, 2});
  flow.RestoreSelected();
  ASSERT_EQ(view.seen.size(), 1u) << "no question before nothing is restored";
  EXPECT_EQ(view.seen[0].rfind("tell: 0 items were restored", 0), 0u) << view.seen[0];
}

// A failure or a cancel's note names entries from a drive: escaped alike, whichever it is.
TEST_F(KeptItemsFlowTest, FailuresAndCancelNotesAreShownEscaped) {
  struct Cancelling : platform::LongWork {
    void Run(const std::string&, const std::string&,
             const std::function<void(platform::WorkProgress&)>&) override {
      throw platform::WorkCancelled("F:\\a\nb was left half-made.");
    }
  } cancelling;
  Choose({1});
  flow.SetWork(&cancelling);
  flow.RestoreSelected();
  flow.SetWork(nullptr);
  store.failure = "F:\\c\x1b[2Jd is damaged.";
  Choose({1});
  flow.RestoreSelected();
  EXPECT_THAT(view.seen, ElementsAre("failure: F:\\a\\nb was left half-made.",
                                     "failure: F:\\c\\e[2Jd is damaged."));
}

// The rows chosen stay chosen by entry, not by place, when the list above them changes.
TEST_F(KeptItemsFlowTest, TheChosenRowsFollowTheirEntriesAcrossARefresh) {
  EXPECT_THAT(view.selected, ElementsAre(0u)) << "the newest, ready for the buttons";
  EXPECT_EQ(view.total, "2 items kept, 4.9 KB in all.");
  Choose({1});
  store.items.insert(store.items.begin(), Store::Item("3", 1'900'000'000, "G:", "G:\\z", 1));
  flow.Refresh();
  ASSERT_EQ(view.rows.size(), 3u);
  EXPECT_THAT(view.selected, ElementsAre(2u));
  EXPECT_EQ(view.rows[2].path, "E:\\report.doc");
  flow.Refresh(KeptItemsFlow::Choice::kNewest);
  EXPECT_THAT(view.selected, ElementsAre(0u));
}

}  // namespace
}  // namespace dw::shell
