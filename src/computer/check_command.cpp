/*
 * Carries one computer check through from reading to report, returning early at each stage that
 * leaves nothing further to do.
 */
#include "computer/check_command.h"

#include "computer/computer_check.h"
#include "computer/removed_payloads.h"
#include "platform/platform_error.h"

namespace dw::computer {

void RunCheckCommand(platform::ComputerSystem& system, ComputerKept& kept,
                     platform::HostFiles& files, const std::string& storeFolder,
                     platform::WormReview& review, platform::Dialogs& dialogs) {
  CheckResult check;
  try {
    check = CheckThisComputer(system, RemovedPayloadHashes(files, storeFolder));
  } catch (const platform::PlatformError& e) {
    dialogs.ShowFailureReport(std::string("The computer cannot be checked: ") + e.what());
    return;
  }
  const std::string unread = UnreadNote(check.picture.unread);
  if (check.findings.empty()) {
    dialogs.ShowMessage(kCheckTitle,
                        std::string(kNothingFound) + (unread.empty() ? "" : "\n") + unread);
    return;
  }
  // The plan holds pointers into check.findings, so check must stay alive and unchanged until the
  // outcome text is made.
  const ComputerReview plan = PlanComputerReview(check.findings);
  // Findings without a group to show are all ones that only an administrator may change, so there
  // is nothing to tick and the review is skipped.
  if (plan.request.groups.empty()) {
    dialogs.ShowMessage(kCheckTitle, AdminOnlyNote(plan.adminOnly) + unread);
    return;
  }
  const platform::ReviewAnswer answer = review.Show(plan.request);
  if (answer.choice != platform::ReviewChoice::kClean) return;
  const std::vector<CleanStep> steps =
      CleanComputer(system, kept, check.picture, Ticked(plan, answer.ticked));
  dialogs.ShowMessage(kCheckTitle, CleanOutcomeText(steps, plan.adminOnly) + unread);
}

}  // namespace dw::computer
