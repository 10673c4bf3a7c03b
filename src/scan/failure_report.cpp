#include "scan/failure_report.h"

#include "dw/build_config.h"

namespace dw::scan {

std::string FailureReportText(const std::string& description, const std::string& handler,
                              int step) {
  return description + "\r\n" + "in Halvorine2021/08/31.Form1." + handler + " " + "at line " +
         std::to_string(step) + "\r\r" + "Please email screenshot of this message to " +
         config::kSupportEmail;
}

void StepRunner::Report(int step, const std::string& description) {
  dialogs_.ShowFailureReport(FailureReportText(description, handler_, step));
}

}  // namespace dw::scan
