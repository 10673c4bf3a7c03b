#include "shell/review_ticks.h"

#include <gtest/gtest.h>

#include "fakes/review_requests.h"

namespace dw::shell {
namespace {

using platform::ReviewChoice;
using GroupTick = ReviewTicks::GroupTick;

// A group's box follows its rows, and ticks or clears them all: partly ticked it ticks them,
// ticked it clears them, cleared it ticks them; the outcome line and the answer follow.
TEST(ReviewTicksTest, AGroupsBoxFollowsItsRowsAndSetsThemAll) {
  const platform::ReviewRequest request = fakes::ShortcutWormReview(3);
  ReviewTicks ticks(request);
  EXPECT_EQ(ticks.GroupState(0), GroupTick::kTicked);
  EXPECT_EQ(ticks.OutcomeText(),
            "4 items will be deleted (a copy of each is kept), 3 made visible, 1 renamed");

  ticks.ToggleRow(0, 1);
  EXPECT_EQ(ticks.GroupState(0), GroupTick::kPartly);
  EXPECT_EQ(ticks.OutcomeText(),
            "3 items will be deleted (a copy of each is kept), 3 made visible, 1 renamed");
  ticks.ToggleGroup(0);
  EXPECT_EQ(ticks.GroupState(0), GroupTick::kTicked);
  EXPECT_EQ(ticks.All()[0], std::vector<bool>(3, true));
  ticks.ToggleGroup(0);
  EXPECT_EQ(ticks.GroupState(0), GroupTick::kCleared);
  EXPECT_EQ(ticks.All()[0], std::vector<bool>(3, false));
  ticks.ToggleGroup(0);
  EXPECT_EQ(ticks.GroupState(0), GroupTick::kTicked);

  // Clearing every row one by one clears the group; setting a row as it is changes nothing.
  ticks.SetGroup(2, true);
  for (std::size_t r = 0; r < 3; ++r) EXPECT_TRUE(ticks.SetRow(2, r, false));
  EXPECT_FALSE(ticks.SetRow(2, 0, false));
  EXPECT_EQ(ticks.GroupState(2), GroupTick::kCleared);
  EXPECT_EQ(ticks.OutcomeText(), "4 items will be deleted (a copy of each is kept), 1 renamed");

  const std::vector<std::vector<bool>> expected{
      {true, true, true}, {true}, {false, false, false}, {true}};
  const platform::ReviewAnswer clean = ticks.Answer(ReviewChoice::kClean);
  EXPECT_EQ(clean.choice, ReviewChoice::kClean);
  EXPECT_EQ(clean.ticked, expected);
  const platform::ReviewAnswer left = ticks.Answer(ReviewChoice::kLeaveAll);
  EXPECT_EQ(left.choice, ReviewChoice::kLeaveAll);
  EXPECT_TRUE(left.ticked.empty());
}

// Rows that start unticked start so, their group partly ticked or cleared; untouched, the
// answer is their own ticks.
TEST(ReviewTicksTest, RowsStartWithTheirOwnTicks) {
  platform::ReviewRequest request = fakes::ShortcutWormReview(3);
  request.groups[0].rows[0].ticked = false;
  request.groups[1].rows[0].ticked = false;
  const ReviewTicks ticks(request);
  EXPECT_EQ(ticks.GroupState(0), GroupTick::kPartly);
  EXPECT_EQ(ticks.GroupState(1), GroupTick::kCleared);
  EXPECT_EQ(ticks.Answer(ReviewChoice::kClean).ticked, platform::DefaultTicks(request));
  EXPECT_TRUE(ticks.Renames());
  request.groups.pop_back();
  EXPECT_FALSE(ReviewTicks(request).Renames());
}

// A heading's click lists the rows by its column, a second click the other way; a row's place
// in the request, and its tick, stay with it wherever it is listed.
TEST(ReviewTicksTest, SortingMovesWhereRowsAreListedAndTheTicksStayWithThem) {
  platform::ReviewRequest request = fakes::ShortcutWormReview(3);
  request.groups[0].rows[1].size = "2 MB";  // 1 KB, 2 MB, 3 KB
  ReviewTicks ticks(request);
  const auto listed = [&](std::size_t group) {
    std::vector<std::size_t> rows;
    for (std::size_t at = 0; at < request.groups[group].rows.size(); ++at) {
      rows.push_back(ticks.RowAt(group, at));
      EXPECT_EQ(ticks.ListedAt(group, rows.back()), at);
    }
    return rows;
  };
  using Rows = std::vector<std::size_t>;
  // By name upwards is how the request lists them: nothing moves.
  EXPECT_FALSE(ticks.Moves(ReviewColumn::kName, true));
  EXPECT_FALSE(ticks.SortBy(ReviewColumn::kName, true));

  EXPECT_TRUE(ticks.ClickHeading(ReviewColumn::kSize));
  EXPECT_EQ(ticks.SortColumn(), ReviewColumn::kSize);
  EXPECT_TRUE(ticks.Ascending());
  EXPECT_EQ(listed(0), (Rows{0, 2, 1}));
  EXPECT_TRUE(ticks.ClickHeading(ReviewColumn::kSize));
  EXPECT_FALSE(ticks.Ascending());
  EXPECT_EQ(listed(0), (Rows{1, 2, 0}));
  EXPECT_EQ(listed(2), (Rows{2, 1, 0}));

  // The row listed first now is the 2 MB one; clearing it answers for that row.
  ticks.ToggleRow(0, ticks.RowAt(0, 0));
  EXPECT_EQ(ticks.Answer(ReviewChoice::kClean).ticked[0], (std::vector<bool>{true, false, true}));

  // Back to names: the name heading's first click lists them upwards again.
  EXPECT_TRUE(ticks.ClickHeading(ReviewColumn::kName));
  EXPECT_TRUE(ticks.Ascending());
  EXPECT_EQ(listed(0), (Rows{0, 1, 2}));
  EXPECT_FALSE(ticks.SortBy(ReviewColumn::kName, true));
  EXPECT_TRUE(ticks.ClickHeading(ReviewColumn::kName));
  EXPECT_EQ(listed(0), (Rows{2, 1, 0}));
}

}  // namespace
}  // namespace dw::shell
