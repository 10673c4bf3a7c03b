#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/worm_review.h"

namespace dw::scan {

// The heading of a review's group: "Worm shortcuts to delete (150)".
std::string ReviewGroupHeading(platform::ReviewAction action, bool programs, std::size_t rows);

// The heading of the group of what the rules for named folders and files and for marked files
// found: "Suspicious files and folders to delete (2)".
std::string OlderRulesGroupHeading(std::size_t rows);

// What the ticked rows will do, for the line under a review's list:
// "151 items will be deleted (a copy of each is kept), 150 made visible, 1 renamed";
// "Nothing is ticked: nothing will be changed." when no row is.
std::string ReviewOutcomeText(const platform::ReviewRequest& request,
                              const std::vector<std::vector<bool>>& ticked);

}  // namespace dw::scan
