#include "scan/review_plan.h"

#include <algorithm>
#include <numeric>

#include "scan/readers/blank_names.h"
#include "scan/rules/finding_kinds.h"
#include "scan/texts/escaped_text.h"
#include "scan/texts/name_order.h"
#include "scan/texts/review_texts.h"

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

// What the older rules found goes between the worm's programs and what is made visible; the
// finding kinds' own groups keep their order around it.
constexpr std::size_t kOlderGroup = 2;

std::size_t GroupOf(FindingKind kind) {
  const std::size_t g = RowOf(kind).group;
  return g < kOlderGroup ? g : g + 1;
}

}  // namespace

ReviewPlan PlanReview(const std::vector<const Finding*>& findings,
                      const std::vector<const Finding*>& older, const std::string& drive,
                      bool keepsCopies,
                      const std::function<platform::ReviewRow(const Finding&)>& rowOf) {
  using platform::ReviewAction;
  // The worm's own parts go first, so a file taken from a folder goes before the folder does.
  constexpr ReviewAction kActions[] = {ReviewAction::kDelete, ReviewAction::kDelete,
                                       ReviewAction::kDelete, ReviewAction::kMakeVisible,
                                       ReviewAction::kRename};
  std::vector<platform::ReviewGroup> groups(kReviewGroups + 1);
  std::vector<std::vector<const Finding*>> byGroup(kReviewGroups + 1);
  for (const Finding* finding : findings) {
    const std::size_t g = GroupOf(finding->kind);
    platform::ReviewRow row = rowOf(*finding);
    // A name that shows as nothing is named by its characters, as its question names it.
    row.name = finding->kind == FindingKind::kBlankFolder ? "(a name that shows as blank)"
                                                          : EscapedText(FindingPath(*finding));
    row.newName = EscapedText(finding->newName);
    groups[g].rows.push_back(std::move(row));
    byGroup[g].push_back(finding);
  }
  for (const Finding* finding : older) {
    groups[kOlderGroup].rows.push_back(rowOf(*finding));
    byGroup[kOlderGroup].push_back(finding);
  }
  ReviewPlan plan;
  const std::string found = findings.empty()
                                ? "Entries that worms are known to leave were found on " + drive
                                : "A worm's traces were found on " + drive;
  plan.request.title = (findings.empty() ? "Suspicious entries on " : "Worm traces on ") + drive;
  plan.request.intro =
      found +
      ". Everything ticked is cleaned when you press Clean; untick what you want left "
      "as it is.";
  plan.request.keepsCopies = keepsCopies;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (groups[g].rows.empty()) continue;
    // The older rules' rows keep the order of their passes, as their questions did.
    if (g != kOlderGroup) SortByName(groups[g].rows, byGroup[g]);
    groups[g].action = kActions[g];
    groups[g].heading = g == kOlderGroup
                            ? OlderRulesGroupHeading(groups[g].rows.size())
                            : ReviewGroupHeading(kActions[g], g == 1, groups[g].rows.size());
    plan.request.groups.push_back(std::move(groups[g]));
    plan.findings.push_back(std::move(byGroup[g]));
  }
  return plan;
}

}  // namespace dw::scan
