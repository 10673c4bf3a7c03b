#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/worm_review.h"
#include "scan/rules/worm_evidence.h"

namespace dw::scan {

// A review of a drive's findings and, for each of its rows, the finding it stands for.
struct ReviewPlan {
  platform::ReviewRequest request;
  std::vector<std::vector<const Finding*>> findings;  // per group, per row
};

// Groups the findings by what will happen to them, in this order: worm shortcuts to delete,
// worm programs and scripts to delete, what the older rules found (`older`, all removals), hidden
// entries to make visible, blank-named folders to rename; each group's rows in the order of their
// names (`NameBefore`). `rowOf` gives a row's size, details and tick; a worm finding's row is
// named by the finding (escaped), an older rule's keeps the name `rowOf` gave it, its question.
// `drive` names the drive for people.
ReviewPlan PlanReview(const std::vector<const Finding*>& findings,
                      const std::vector<const Finding*>& older, const std::string& drive,
                      bool keepsCopies,
                      const std::function<platform::ReviewRow(const Finding&)>& rowOf);

}  // namespace dw::scan
