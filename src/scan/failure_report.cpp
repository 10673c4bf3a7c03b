#include "scan/failure_report.h"

#include "dw/build_config.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan {

std::string FailureReportText(const std::string& description, const std::string& handler,
                              int step) {
  // A description can carry a name from a drive: escaped, it cannot forge lines of the report.
  return EscapedText(description) + "\r\n" + "in Halvorine2021/08/31.Form1." + handler + " " +
         "at line " + std::to_string(step) + "\r\r" +
         "Please email screenshot of this message to " + config::kSupportEmail;
}

void StepRunner::Report(int step, const std::string& description) {
  if (explained_ && explained_()) return;
  dialogs_.ShowFailureReport(FailureReportText(description, handler_, step));
}

}  // namespace dw::scan
