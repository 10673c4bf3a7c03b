#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"
#include "scan/failure_report.h"
#include "scan/scan_services.h"

namespace dw::scan {

inline constexpr const char* kHistoryColumnHeader = "Scan History";
inline constexpr double kHistoryColumnWidthTwips = 7000.0;

// The two summary lines a finished scan records.
std::string RemovalLine(const std::string& dateTime);
std::string NoThreatLine(const std::string& dateTime);
// The lines of scans the two above would misreport: threats found and none removed, some
// removed and some left, and a scan that ended because its drive went away.
std::string ThreatsLeftLine(const std::string& dateTime, int found);
std::string SomeRemovedLine(const std::string& dateTime, int removed, int left);
std::string InterruptedLine(const std::string& dateTime, int removed);

// "1 threat", "2 threats".
std::string ThreatCount(int n);

// Appends one line and CR LF to scan.log, on a line of its own and whole or not at all; failures
// pass to the caller.
void AppendToScanLog(platform::FileSystem& fs, const std::string& scanLogPath,
                     const std::string& line);

// The list items a scan.log text yields: the pieces between CR LF pairs, blank ones left out.
// They point into `text`.
std::vector<std::string_view> HistoryItems(std::string_view text);

// Builds the history column and loads scan.log into the list, as the start-up steps 146 to 160
// of `steps` (the start-up handler's runner).
void LoadScanHistory(const ScanServices& services, platform::HistoryListControl& list,
                     StepRunner& steps);

// Clear Log History: asks, deletes scan.log and empties the list. Reports its own failures.
void ClearLogHistory(const ScanServices& services, platform::HistoryListControl& list);

}  // namespace dw::scan
