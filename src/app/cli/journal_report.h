#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/cli/journal_sink.h"
#include "app/cli/scan_report.h"

namespace dw::app::cli {

// One fixed message id for each kind of entry, so that `journalctl MESSAGE_ID=...` finds them.
inline constexpr const char* kJournalScanFinished = "aac1303999e84524be7543723f7968cf";
inline constexpr const char* kJournalEntryRemoved = "16f01fe06caa43b9840d312b3ae2e932";
inline constexpr const char* kJournalEntryShown = "075a19ca39174a09a81ab3f4b42ddd37";
inline constexpr const char* kJournalActionFailed = "ecec1f6cc4dc4aff9a9589b1d5a74a0e";

// Each scan logged to the journal with structured fields: an entry for each entry removed, made
// visible or renamed, and for each action that failed, then one when the scan finished with
// DRIVE, LABEL, FOUND, REMOVED, SHOWN, LEFT, KEPT_IDS and the history line as MESSAGE.
// A failure to send is told on `tell` and the scan goes on.
class JournalReport : public ScanReport {
 public:
  JournalReport(JournalSink& sink, std::function<void(const std::string&)> tell)
      : sink_(sink), tell_(std::move(tell)) {}

  void Acted(const platform::ScanAction& action) override;
  void Finished(const ScanSummary& summary) override;

 private:
  void Send(const JournalFields& fields);

  JournalSink& sink_;
  std::function<void(const std::string&)> tell_;
  std::vector<std::string> keptIds_;  // of the scan under way
};

}  // namespace dw::app::cli
