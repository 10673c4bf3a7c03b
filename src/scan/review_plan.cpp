#include "scan/review_plan.h"

#include "scan/blank_names.h"
#include "scan/escaped_text.h"
#include "scan/finding_kinds.h"
#include "scan/review_texts.h"

namespace dw::scan {

ReviewPlan PlanReview(const std::vector<const Finding*>& findings, const std::string& drive,
                      bool keepsCopies,
                      const std::function<platform::ReviewRow(const Finding&)>& rowOf) {
  using platform::ReviewAction;
  constexpr ReviewAction kActions[] = {ReviewAction::kDelete, ReviewAction::kDelete,
                                       ReviewAction::kMakeVisible, ReviewAction::kRename};
  std::vector<platform::ReviewGroup> groups(kReviewGroups);
  std::vector<std::vector<const Finding*>> byGroup(kReviewGroups);
  for (const Finding* finding : findings) {
    const std::size_t g = RowOf(finding->kind).group;
    platform::ReviewRow row = rowOf(*finding);
    // A name that shows as nothing is named by its characters, as its question names it.
    row.name = finding->kind == FindingKind::kBlankFolder
                   ? BlankNameText(finding->name) + " (shows as blank)"
                   : EscapedText(FindingPath(*finding));
    row.newName = EscapedText(finding->newName);
    groups[g].rows.push_back(std::move(row));
    byGroup[g].push_back(finding);
  }
  ReviewPlan plan;
  plan.request.title = "Worm traces on " + drive;
  plan.request.intro = "A worm's traces were found on " + drive +
                       ". Everything ticked is cleaned when you press Clean; untick what you "
                       "want left as it is.";
  plan.request.keepsCopies = keepsCopies;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].rows.empty()) continue;
    groups[g].action = kActions[g];
    groups[g].heading = ReviewGroupHeading(kActions[g], g == 1, groups[g].rows.size());
    plan.request.groups.push_back(std::move(groups[g]));
    plan.findings.push_back(std::move(byGroup[g]));
  }
  return plan;
}

}  // namespace dw::scan
