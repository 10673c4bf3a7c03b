#include "scan/review_plan.h"

#include <algorithm>
#include <numeric>

#include "scan/blank_names.h"
#include "scan/escaped_text.h"
#include "scan/finding_kinds.h"
#include "scan/name_order.h"
#include "scan/review_texts.h"

namespace dw::scan {

namespace {

// Puts a group's rows, and the findings beside them, in the order of their names as shown.
void SortByName(std::vector<platform::ReviewRow>& rows, std::vector<const Finding*>& findings) {
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return NameBefore(rows[a].name, rows[b].name);
  });
  std::vector<platform::ReviewRow> sortedRows;
  std::vector<const Finding*> sortedFindings;
  sortedRows.reserve(rows.size());
  sortedFindings.reserve(rows.size());
  for (const std::size_t i : order) {
    sortedRows.push_back(std::move(rows[i]));
    sortedFindings.push_back(findings[i]);
  }
  rows = std::move(sortedRows);
  findings = std::move(sortedFindings);
}

}  // namespace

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
    SortByName(groups[g].rows, byGroup[g]);
    groups[g].action = kActions[g];
    groups[g].heading = ReviewGroupHeading(kActions[g], g == 1, groups[g].rows.size());
    plan.request.groups.push_back(std::move(groups[g]));
    plan.findings.push_back(std::move(byGroup[g]));
  }
  return plan;
}

}  // namespace dw::scan
