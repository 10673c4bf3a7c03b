#pragma once

#include <cstddef>

#include "platform/worm_review.h"
#include "scan/keep_before_removal.h"
#include "scan/rules/worm_evidence.h"

namespace dw::scan {

// Everything that follows from a finding's kind, one row per kind: a new rule adds a row here
// and a file of its own, and no switch elsewhere needs to learn about it.
struct FindingKindRow {
  FindingKind kind;
  const char* rule;          // its name in reports and the JSON summary
  const char* questionHead;  // "Worm shortcut ": its own question's head; nullptr for reveals
  std::size_t group;         // the review's group, in the review's order
  platform::ReviewAction action;
  int revealRank;  // among reasons to show an entry, the stronger wins; 0: none
  KeptKind kept;   // what the store of kept items says it was
  bool removes;    // the entry is deleted (a copy kept first)
};

// The review's groups, in their order: worm shortcuts, the worm's programs and scripts, what is
// made visible, what is renamed.
inline constexpr std::size_t kReviewGroups = 4;

const FindingKindRow& RowOf(FindingKind kind);

}  // namespace dw::scan
