/*
 * Words the lines that sum up a scan, appends them to the log, and moves the log between its file
 * and the history list. Loading reads the whole file and splits it into views for the list;
 * clearing asks first, then deletes the file and empties the list. The numbers given to the step
 * runner label each step.
 */
#include "scan/scan_history.h"

#include "scan/file_queries.h"

namespace dw::scan {

std::string RemovalLine(const std::string& dateTime) {
  return "USB was scanned on " + dateTime + " and viruses were found and removed.";
}

std::string NoThreatLine(const std::string& dateTime) {
  return "USB was scanned on " + dateTime + " and no viruses/threats were found.";
}

std::string ThreatCount(int n) {
  return std::to_string(n) + (n == 1 ? " threat" : " threats");
}

std::string ThreatsLeftLine(const std::string& dateTime, int found) {
  return "USB was scanned on " + dateTime + " and " + ThreatCount(found) +
         (found == 1 ? " was" : " were") + " found but left on the drive.";
}

// The plural "were" is fixed because this line is for scans with some threats removed and some
// left, so the sum is at least two.
std::string SomeRemovedLine(const std::string& dateTime, int removed, int left) {
  return "USB was scanned on " + dateTime + " and " + ThreatCount(removed + left) +
         " were found: " + std::to_string(removed) + " removed, " + std::to_string(left) +
         " left on the drive.";
}

// `removed` may be zero here, which gets its own wording instead of "0 threats were removed
// before".
std::string InterruptedLine(const std::string& dateTime, int removed) {
  return "USB was scanned on " + dateTime + " but the drive went away before the scan ended; " +
         (removed == 0
              ? std::string("nothing was removed.")
              : ThreatCount(removed) + (removed == 1 ? " was" : " were") + " removed before.");
}

void AppendToScanLog(platform::FileSystem& fs, const std::string& scanLogPath,
                     const std::string& line) {
  fs.AppendLine(scanLogPath, line);
}

std::vector<std::string_view> HistoryItems(std::string_view text) {
  std::vector<std::string_view> items;
  std::string_view::size_type start = 0;
  // A text ending in CR LF brings `start` to its very end; that last pass finds an empty piece,
  // adds nothing and leaves the loop. "a", two CR LF pairs and "b" give the two items "a" and "b".
  // A lone CR or LF does not split an item.
  while (start <= text.size()) {
    const auto end = text.find("\r\n", start);
    const auto stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) items.push_back(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return items;
}

void LoadScanHistory(const ScanServices& services, platform::HistoryListControl& list,
                     StepRunner& steps) {
  // The column is set up before the log is looked for, so the list has its header even when there
  // is no history to load.
  steps.Run(146, [&] { list.AddColumn(kHistoryColumnHeader); });
  steps.Run(148, [&] { list.SetFirstColumnWidth(kHistoryColumnWidthTwips); });
  if (!steps.Test(150, [&] { return OrdinaryFileExists(services.fs, services.scanLogPath); })) {
    return;
  }
  // The items are views into this string, so it has to live until AddItems returns.
  std::string text;
  if (!steps.Run(152, [&] { text = ReadTextFile(services.fs, services.scanLogPath); })) return;
  // Every line is loaded, however long the history has grown.
  steps.Run(154, [&] { list.AddItems(HistoryItems(text)); });
}

void ClearLogHistory(const ScanServices& services, platform::HistoryListControl& list) {
  StepRunner steps(services.dialogs, "PushButton1_Click");
  if (!steps.Test(100, [&] { return OrdinaryFileExists(services.fs, services.scanLogPath); })) {
    return;
  }
  // Starts as No, so the log is deleted only after Ask has returned a Yes.
  platform::Answer answer = platform::Answer::kNo;
  steps.Run(102, [&] {
    answer = services.dialogs.Ask("Clear Log History",
                                  "Are you sure you want to clear the log history?", "");
  });
  if (answer != platform::Answer::kYes) return;
  steps.Run(104, [&] { services.fs.DeleteFile(services.scanLogPath); });
  steps.Run(106, [&] { list.ClearItems(); });
}

}  // namespace dw::scan
