#pragma once

#include <string>
#include <vector>

#include "platform/scan_observer.h"
#include "scan/drive_scan.h"

namespace dw::app::cli {

// One scan as a whole, once it ended.
struct ScanSummary {
  std::string drive;    // the root as given, or the arrived drive's root
  std::string label;    // the drive as people know it; empty when unknown
  std::string history;  // the line the scan added to the history
  scan::ScanOutcome outcome;
  int exitStatus = 0;
};

// A report of scans for machines: hears each finding and action, then the summary.
class ScanReport : public platform::ScanObserver {
 public:
  virtual void Finished(const ScanSummary& summary) = 0;
};

// Hands every event to each report in turn.
class ReportFan : public ScanReport {
 public:
  void Add(ScanReport* report) {
    if (report != nullptr) reports_.push_back(report);
  }
  bool Empty() const { return reports_.empty(); }
  void Found(const platform::ScanFinding& finding) override {
    for (ScanReport* report : reports_) report->Found(finding);
  }
  void Acted(const platform::ScanAction& action) override {
    for (ScanReport* report : reports_) report->Acted(action);
  }
  void Finished(const ScanSummary& summary) override {
    for (ScanReport* report : reports_) report->Finished(summary);
  }

 private:
  std::vector<ScanReport*> reports_;
};

// The name an action goes by in reports: "deleted", "made-visible", "renamed", "left", "failed".
const char* ActionName(platform::ScanActionKind kind);

}  // namespace dw::app::cli
