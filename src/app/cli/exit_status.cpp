#include "app/cli/exit_status.h"

namespace dw::app::cli {

int ExitStatusFor(const scan::ScanOutcome& outcome) {
  // A scan that stopped at its guard, or whose root could not be listed, looked at nothing; one
  // whose drive went away before anything was found did not finish looking.
  if (!outcome.scanned || !outcome.rootRead) return kExitCannotRun;
  const int found = outcome.found + outcome.offeredVisible;
  const int left = (outcome.found - outcome.removed) + (outcome.offeredVisible - outcome.revealed);
  if (found == 0) return outcome.interrupted ? kExitCannotRun : kExitClean;
  if (left > 0 || outcome.failed > 0 || outcome.interrupted) return kExitThreatsLeft;
  return kExitAllDealt;
}

}  // namespace dw::app::cli
