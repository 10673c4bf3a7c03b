/*
 * Keeps the ticks in the request's order and the listing apart from them, so sorting never touches
 * a tick. The constructor sets up both, with each group listed as given. Every later tick change
 * updates the group's count too, from which the state of its box is read.
 */
#include "shell/review_ticks.h"

#include <numeric>

#include "scan/texts/review_texts.h"

namespace dw::shell {

ReviewTicks::ReviewTicks(const platform::ReviewRequest& request)
    : request_(request), ticked_(platform::DefaultTicks(request)) {
  for (const platform::ReviewGroup& group : request_.groups) {
    std::size_t ticked = 0;
    for (const platform::ReviewRow& row : group.rows) ticked += row.ticked ? 1 : 0;
    tickedCount_.push_back(ticked);
    std::vector<std::size_t> identity(group.rows.size());
    std::iota(identity.begin(), identity.end(), std::size_t{0});
    order_.push_back(identity);
    position_.push_back(std::move(identity));
    renames_ = renames_ || group.action == platform::ReviewAction::kRename;
  }
}

ReviewTicks::GroupTick ReviewTicks::GroupState(std::size_t group) const {
  const std::size_t ticked = tickedCount_[group];
  // Tested first, so a group without rows reads as cleared.
  if (ticked == 0) return GroupTick::kCleared;
  return ticked == ticked_[group].size() ? GroupTick::kTicked : GroupTick::kPartly;
}

bool ReviewTicks::SetRow(std::size_t group, std::size_t row, bool tick) {
  std::vector<bool>& rows = ticked_[group];
  // Counting an unchanged tick again would put the count out of step with the rows.
  if (rows[row] == tick) return false;
  rows[row] = tick;
  if (tick) {
    ++tickedCount_[group];
  } else {
    --tickedCount_[group];
  }
  return true;
}

void ReviewTicks::SetGroup(std::size_t group, bool tick) {
  std::vector<bool>& rows = ticked_[group];
  rows.assign(rows.size(), tick);
  tickedCount_[group] = tick ? rows.size() : 0;
}

std::string ReviewTicks::OutcomeText() const {
  return scan::ReviewOutcomeText(request_, ticked_);
}

platform::ReviewAnswer ReviewTicks::Answer(platform::ReviewChoice choice) const {
  if (choice != platform::ReviewChoice::kClean) return {choice, {}};
  return {choice, ticked_};
}

bool ReviewTicks::Moves(ReviewColumn column, bool ascending) const {
  if (column == column_ && ascending == ascending_) return false;
  // Once a sort has moved the rows, `asGiven_` stays false and going back to names sorts them
  // again.
  return !(asGiven_ && column == ReviewColumn::kName && ascending);
}

bool ReviewTicks::SortBy(ReviewColumn column, bool ascending) {
  // Asked before the new order is stored; afterwards it would match itself and nothing would ever
  // move.
  const bool moves = Moves(column, ascending);
  column_ = column;
  ascending_ = ascending;
  if (!moves) return false;
  asGiven_ = false;
  for (std::size_t g = 0; g < request_.groups.size(); ++g) {
    order_[g] = RowOrder(request_.groups[g], column, ascending);
    for (std::size_t listed = 0; listed < order_[g].size(); ++listed) {
      // The inverse of `order_`: an order of {2, 0, 1} gives positions {1, 2, 0}.
      position_[g][order_[g][listed]] = listed;
    }
  }
  return true;
}

bool ReviewTicks::ClickHeading(ReviewColumn column) {
  // Another column starts ascending. Names ascending is the initial state, so a first click on the
  // name heading already turns it round.
  return SortBy(column, column == column_ ? !ascending_ : true);
}

}  // namespace dw::shell
