/*
 * Builds a review request from made-up data, without reading a drive. One helper turns an action,
 * a row count and a name stem into a group of numbered rows, and the public function joins four
 * such groups under a fixed title and intro.
 */
#include "fakes/review_requests.h"

#include <string>

#include "scan/texts/review_texts.h"

namespace dw::fakes {

using platform::ReviewAction;

namespace {

// `rows` rows named after `stem` and numbered from 0, each with a size, its evidence, and a new
// name where the group renames.
platform::ReviewGroup ReviewGroupOf(ReviewAction action, bool programs, int rows,
                                    const std::string& stem) {
  // The heading is given the same count as the loop below, so the two must change together.
  platform::ReviewGroup group{scan::ReviewGroupHeading(action, programs, rows), action, {}};
  for (int i = 0; i < rows; ++i) {
    platform::ReviewRow row;
    row.name = stem + std::to_string(i) + (action == ReviewAction::kDelete ? ".lnk" : "");
    row.size = std::to_string(i + 1) + " KB";
    if (action == ReviewAction::kRename) row.newName = "Folder " + std::to_string(i + 1);
    row.details = "Evidence for " + row.name + "\nTarget: wscript.exe //e:vbscript _\\x.vbs\n";
    group.rows.push_back(row);
  }
  return group;
}

}  // namespace

platform::ReviewRequest ShortcutWormReview(int files) {
  platform::ReviewRequest request;
  request.title = "Corvantis Drive Warden - E:\\";
  request.intro = "The drive holds what a worm left. Untick anything you want to keep as it is.";
  request.keepsCopies = true;
  // With `files` 2 the groups hold 2, 1, 2 and 1 rows. The first and third share a stem, so
  // "Thesis & notes 0.lnk" pairs with "Thesis & notes 0".
  request.groups = {ReviewGroupOf(ReviewAction::kDelete, false, files, "Thesis & notes "),
                    ReviewGroupOf(ReviewAction::kDelete, true, 1, "_\\x"),
                    ReviewGroupOf(ReviewAction::kMakeVisible, false, files, "Thesis & notes "),
                    ReviewGroupOf(ReviewAction::kRename, false, 1, "\\xA0")};
  return request;
}

}  // namespace dw::fakes
