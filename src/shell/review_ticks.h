#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/worm_review.h"
#include "shell/review_order.h"

namespace dw::shell {

// What a review window's tick boxes hold and how they move, whatever draws them: each row
// starts with its own tick, a group's box shows its rows ticked, cleared or partly ticked and
// sets them all, a line says what the ticked rows will do, and each group's rows are listed in
// the order a column's heading chose. Rows are counted in the request's order throughout; the
// listed positions only say where the window shows them.
class ReviewTicks {
 public:
  enum class GroupTick { kCleared, kTicked, kPartly };

  // `request` outlives the ticks.
  explicit ReviewTicks(const platform::ReviewRequest& request);

  const platform::ReviewRequest& Request() const { return request_; }
  // Whether a column of new names is shown: some group renames.
  bool Renames() const { return renames_; }

  bool Ticked(std::size_t group, std::size_t row) const { return ticked_[group][row]; }
  // Per group, per row: the same shape as the request.
  const std::vector<std::vector<bool>>& All() const { return ticked_; }
  GroupTick GroupState(std::size_t group) const;
  // Returns whether the tick changed.
  bool SetRow(std::size_t group, std::size_t row, bool tick);
  void SetGroup(std::size_t group, bool tick);
  // What a click or Space on a box does: a row's flips; a group's ticks all its rows unless all
  // are ticked, then clears them.
  void ToggleRow(std::size_t group, std::size_t row) { SetRow(group, row, !Ticked(group, row)); }
  void ToggleGroup(std::size_t group) { SetGroup(group, GroupState(group) != GroupTick::kTicked); }

  // "6 items will be deleted (a copy of each is kept), 5 made visible, 1 renamed".
  std::string OutcomeText() const;
  // The answer of "Clean" with the ticks as they are, or of leaving all.
  platform::ReviewAnswer Answer(platform::ReviewChoice choice) const;

  // Whether listing the rows in `column`'s order would list them otherwise than now. The request
  // lists them by name already, so that order costs nothing while the rows are as given.
  bool Moves(ReviewColumn column, bool ascending) const;
  // Lists every group's rows in `column`'s order; returns whether the listing changed.
  bool SortBy(ReviewColumn column, bool ascending);
  // A click on a heading: by its column, the other way round when it orders the rows already.
  bool ClickHeading(ReviewColumn column);
  ReviewColumn SortColumn() const { return column_; }
  bool Ascending() const { return ascending_; }
  // The request's row listed at `listed` in its group, and where a row of the request is listed.
  std::size_t RowAt(std::size_t group, std::size_t listed) const { return order_[group][listed]; }
  std::size_t ListedAt(std::size_t group, std::size_t row) const { return position_[group][row]; }

 private:
  const platform::ReviewRequest& request_;
  bool renames_ = false;
  std::vector<std::vector<bool>> ticked_;
  std::vector<std::size_t> tickedCount_;            // per group, kept beside `ticked_`
  std::vector<std::vector<std::size_t>> order_;     // per group: listed position -> request row
  std::vector<std::vector<std::size_t>> position_;  // per group: request row -> listed position
  ReviewColumn column_ = ReviewColumn::kName;
  bool ascending_ = true;
  bool asGiven_ = true;  // the rows are listed in the request's order
};

}  // namespace dw::shell
