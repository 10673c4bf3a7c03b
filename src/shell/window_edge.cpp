/*
 * Runs a handler and turns what it throws into a report.
 */
#include "shell/window_edge.h"

#include <exception>

#include "scan/failure_report.h"

namespace dw::shell {

void RunAtWindowEdge(platform::Dialogs& dialogs, const std::string& handler,
                     const std::function<void()>& run) {
  scan::StepRunner steps(dialogs, handler);
  try {
    run();
  } catch (const std::exception& e) {
    steps.Report(0, e.what());
  } catch (...) {
    // A thrown value outside std::exception has no what() to show.
    steps.Report(0, "Unknown failure");
  }
}

}  // namespace dw::shell
