// The exit status a script reads after one scan, from what the scan did.
#include "app/cli/exit_status.h"

#include <gtest/gtest.h>

namespace {

using dw::app::cli::ExitStatusFor;
using dw::scan::ScanOutcome;

// A scan that ran, read the root and found nothing: the base that the cases below change.
ScanOutcome Read() {
  ScanOutcome outcome;
  outcome.scanned = true;
  outcome.rootRead = true;
  return outcome;
}

TEST(ExitStatusTest, FromWhatTheScanDid) {
  struct Case {
    const char* what;
    ScanOutcome outcome;
    int status;
  };
  // Changes a fresh copy for each case, so no count carries over from one row to the next.
  const auto with = [](auto change) {
    ScanOutcome outcome = Read();
    change(outcome);
    return outcome;
  };
  // Threats and hidden entries weigh alike: 1 needs all of both dealt with and no failure, so 2
  // found with 1 removed gives 3, as does 1 offered but not revealed. An interrupted scan gives 3
  // once something was found, even if all of it was removed, and 2 when nothing was.
  const Case cases[] = {
      {"nothing found", Read(), 0},
      {"all removed", with([](ScanOutcome& o) { o.found = o.removed = 2; }), 1},
      {"all made visible", with([](ScanOutcome& o) { o.offeredVisible = o.revealed = 3; }), 1},
      {"removed and made visible",
       with([](ScanOutcome& o) { o.found = o.removed = o.offeredVisible = o.revealed = 1; }), 1},
      {"one answered No", with([](ScanOutcome& o) { o.found = 2, o.removed = 1; }), 3},
      {"all left", with([](ScanOutcome& o) { o.found = 4; }), 3},
      {"left hidden", with([](ScanOutcome& o) { o.found = o.removed = o.offeredVisible = 1; }), 3},
      // Made visible but the readable name could not be given.
      {"rename failed", with([](ScanOutcome& o) { o.offeredVisible = o.revealed = o.failed = 1; }),
       3},
      {"drive pulled after a removal",
       with([](ScanOutcome& o) { o.found = o.removed = 1, o.interrupted = true; }), 3},
      {"drive pulled before anything was found", with([](ScanOutcome& o) { o.interrupted = true; }),
       2},
      {"root could not be listed", with([](ScanOutcome& o) { o.rootRead = false; }), 2},
      {"stopped at the guard", ScanOutcome{}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(ExitStatusFor(c.outcome), c.status) << c.what;
}

}  // namespace
