#pragma once

#include <map>
#include <string>

#include "app/cli/scan_report.h"
#include "app/cli/terminal_text_io.h"

namespace dw::app::cli {

// The version every object of the JSON report carries; raised when a field changes meaning.
inline constexpr int kJsonReportVersion = 1;

// The report as JSON Lines: one object per finding ("type": "finding"), one per action
// ("type": "action"), and one summary per scan ("type": "summary"), each on its own line and
// flushed at once. A text from the drive that is not valid UTF-8 (a name, a path, a label) is
// given as the field's name followed by "_bytes", holding its bytes in base64 (RFC 4648, with
// padding), in place of the field: nothing is lost or replaced.
class JsonReport : public ScanReport {
 public:
  explicit JsonReport(TerminalOutput& out) : out_(out) {}

  void Found(const platform::ScanFinding& finding) override;
  void Acted(const platform::ScanAction& action) override;
  void Finished(const ScanSummary& summary) override;

 private:
  TerminalOutput& out_;
  std::map<std::string, int> kinds_;    // findings by kind: what acting on them does
  std::map<std::string, int> rules_;    // findings by rule
  std::map<std::string, int> actions_;  // actions by kind
};

}  // namespace dw::app::cli
