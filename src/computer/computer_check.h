#pragma once

#include <functional>
#include <string>
#include <vector>

#include "computer/computer_kept.h"
#include "computer/computer_rules.h"
#include "platform/worm_review.h"

namespace dw::computer {

inline constexpr const char* kCheckTitle = "Check This Computer";
inline constexpr const char* kCheckMenuEntry = "Check This Computer...";
inline constexpr const char* kEntriesGroup = "Start-up entries to remove";
inline constexpr const char* kProgramsGroup = "Worm programs to end";
inline constexpr const char* kFilesGroup = "Worm files to delete";
inline constexpr const char* kNothingFound =
    "Nothing of the worm was found on this computer: no start-up entry, running program or "
    "file.";

// A look at the computer: what was read, and what of it is the worm's.
struct CheckResult {
  ComputerPicture picture;
  std::vector<ComputerFinding> findings;
};

// Reads the computer and judges it. Copies of a removed payload are also looked for at the top
// of the places every user may write. Throws PlatformError when the computer cannot be read.
CheckResult CheckThisComputer(platform::ComputerSystem& system, const RemovedPayloads& payloads);

// The review of the findings this user may act on, and for each row its finding; the ones only
// an administrator may change stand apart, listed and left.
struct ComputerReview {
  platform::ReviewRequest request;  // no groups when there is nothing to act on
  std::vector<std::vector<const ComputerFinding*>> rows;  // per group, per row
  std::vector<const ComputerFinding*> adminOnly;
};

ComputerReview PlanComputerReview(const std::vector<ComputerFinding>& findings);

// The note under the review about what only an administrator may change; empty when nothing.
std::string AdminOnlyNote(const std::vector<const ComputerFinding*>& adminOnly);

// The note about the start-up places this user may not read; empty when every one was read.
std::string UnreadNote(const std::vector<std::string>& unread);

// The ticked rows' findings, in the review's order.
std::vector<const ComputerFinding*> Ticked(const ComputerReview& review,
                                           const std::vector<std::vector<bool>>& ticked);

// What cleaning did with one finding.
struct CleanStep {
  const ComputerFinding* finding = nullptr;
  bool done = false;
  std::string keptId;  // the kept copy, when one was made
  std::string reason;  // when not done: why
};

// Removes the chosen start-up entries, then ends the chosen programs, then deletes the chosen
// files, keeping a copy of every value and file first; nothing is removed whose copy could not
// be kept. A program is ended only once every chosen start-up entry that starts its files is
// gone, so it cannot come back at the next logon unseen. `onStep` hears each step as it ends.
// What cleaning did, for a message: the counts, then each step that failed with its reason,
// then the administrator's note when anything was only theirs to change.
std::string CleanOutcomeText(const std::vector<CleanStep>& steps,
                             const std::vector<const ComputerFinding*>& adminOnly);

std::vector<CleanStep> CleanComputer(platform::ComputerSystem& system, ComputerKept& kept,
                                     const ComputerPicture& picture,
                                     const std::vector<const ComputerFinding*>& chosen,
                                     const std::function<void(const CleanStep&)>& onStep = {});

}  // namespace dw::computer
