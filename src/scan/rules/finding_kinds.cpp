/*
 * Keeps one constant row per finding kind and finds it by using the kind's value as the index. A
 * compile-time check ties the table to the enum's order, so the lookup needs no search.
 */
#include "scan/rules/finding_kinds.h"

#include <iterator>

namespace dw::scan {

namespace {

using platform::ReviewAction;

// The four kMakeVisible rows share group 2 and differ in revealRank. PlanReview takes each group's
// action from its own list, so a changed group or action here must agree with that list.
constexpr FindingKindRow kRows[] = {
    {FindingKind::kWormShortcut, "worm-shortcut", "Worm shortcut ", 0, ReviewAction::kDelete, 0,
     KeptKind::kWormShortcut, true},
    {FindingKind::kWormPayload, "worm-payload", "Worm payload ", 1, ReviewAction::kDelete, 0,
     KeptKind::kWormPayload, true},
    {FindingKind::kHiddenTwin, "hidden-twin", nullptr, 2, ReviewAction::kMakeVisible, 4,
     KeptKind::kRuled, false},
    {FindingKind::kOpenedByWorm, "opened-by-worm", nullptr, 2, ReviewAction::kMakeVisible, 3,
     KeptKind::kRuled, false},
    {FindingKind::kBlankFolder, "blank-folder", nullptr, 3, ReviewAction::kRename, 5,
     KeptKind::kRuled, false},
    {FindingKind::kHiddenSystemFolder, "hidden-system-folder", nullptr, 2,
     ReviewAction::kMakeVisible, 1, KeptKind::kRuled, false},
    {FindingKind::kHiddenDocument, "hidden-document", nullptr, 2, ReviewAction::kMakeVisible, 2,
     KeptKind::kRuled, false},
};

// The rows stand in the kinds' own order, so a kind finds its row by its value.
constexpr bool InKindOrder() {
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    if (static_cast<std::size_t>(kRows[i].kind) != i) return false;
  }
  // Catches a row missing at the end, which the loop cannot notice. It counts on kHiddenDocument
  // being the last kind.
  return std::size(kRows) == static_cast<std::size_t>(FindingKind::kHiddenDocument) + 1;
}
static_assert(InKindOrder(), "one row per finding kind, in the kinds' order");

}  // namespace

// There is no range check: the kind must be one of the enum's named values.
const FindingKindRow& RowOf(FindingKind kind) {
  return kRows[static_cast<std::size_t>(kind)];
}

}  // namespace dw::scan
