// What one scan logs to the journal, field by field, through a sink that keeps the entries.
#include "app/cli/journal_report.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/platform_error.h"

namespace {

using dw::app::cli::JournalFields;

// Keeps each entry as a map, so that a test can look fields up by name. A map would silently hold
// just the last of two equal names, hence the check before each store. With `fail` set, Send
// throws before anything is kept.
class KeptEntries : public dw::app::cli::JournalSink {
 public:
  void Send(const JournalFields& fields) override {
    if (fail) throw dw::platform::PlatformError("No such file or directory");
    std::map<std::string, std::string> entry;
    for (const auto& [name, value] : fields) {
      EXPECT_EQ(entry.count(name), 0u) << name << " twice";
      entry[name] = value;
    }
    entries.push_back(entry);
  }
  std::vector<std::map<std::string, std::string>> entries;
  bool fail = false;
};

TEST(JournalReportTest, OneEntryPerActionAndOneForTheScan) {
  KeptEntries sink;
  std::vector<std::string> told;
  // The callback collects the lines the report tells when the sink fails.
  dw::app::cli::JournalReport journal(sink, [&](const std::string& line) { told.push_back(line); });
  using Kind = dw::platform::ScanActionKind;
  // The fourth value is the id of the kept copy, expected back as KEPT_ID in this entry and in the
  // list of the scan's entry.
  journal.Acted({Kind::kDeleted, "/media/s/autorun.inf", "/media/s/autorun.inf", "4", {}, {}});
  journal.Acted({Kind::kDeleted, "/media/s/x.lnk", "/media/s/x.lnk", "5", {}, {}});
  journal.Acted({Kind::kLeft, "/media/s/y.exe", "/media/s/y.exe", {}, {}, {}});
  journal.Acted({Kind::kMadeVisible, "/media/s/Photos", "/media/s/Photos", {}, {}, {}});
  dw::app::cli::ScanSummary summary;
  summary.drive = "E:";
  summary.label = "STICK";
  summary.history =
      "USB was scanned on 1/2/2026 3:04:05 AM and 3 threats were found: 2 removed, "
      "1 left on the drive.";
  // FOUND in the entry adds both kinds, 3 threats + 1 hidden entry = 4, and LEFT is what remains
  // of them: 4 - 2 removed - 1 revealed = 1.
  summary.outcome.found = 3;
  summary.outcome.removed = 2;
  summary.outcome.offeredVisible = 1;
  summary.outcome.revealed = 1;
  summary.exitStatus = 3;
  journal.Finished(summary);

  ASSERT_EQ(sink.entries.size(), 4u);  // what stayed is told by the scan's entry only
  EXPECT_EQ(sink.entries[0].at("MESSAGE_ID"), dw::app::cli::kJournalEntryRemoved);
  EXPECT_EQ(sink.entries[0].at("PATH"), "/media/s/autorun.inf");
  EXPECT_EQ(sink.entries[0].at("KEPT_ID"), "4");
  EXPECT_EQ(sink.entries[2].at("MESSAGE_ID"), dw::app::cli::kJournalEntryShown);
  const auto& scan = sink.entries[3];
  const std::map<std::string, std::string> expected = {
      {"MESSAGE_ID", dw::app::cli::kJournalScanFinished},
      {"MESSAGE", summary.history},
      {"PRIORITY", "4"},
      {"SYSLOG_IDENTIFIER", "drivewarden-scan"},
      {"DRIVE", "E:"},
      {"LABEL", "STICK"},
      {"FOUND", "4"},
      {"REMOVED", "2"},
      {"SHOWN", "1"},
      {"LEFT", "1"},
      {"FAILED", "0"},
      {"KEPT_IDS", "4 5"},
      {"EXIT_STATUS", "3"},
  };
  // Comparing whole maps also fails on a field that is not expected.
  EXPECT_EQ(scan, expected);

  // The next scan starts its list of kept ids afresh; a journal that cannot be reached is told.
  sink.fail = true;
  // The sink's exception must end in the told line and not reach this caller.
  journal.Finished(summary);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], "cannot log to the journal: No such file or directory");
  sink.fail = false;
  // No action came after the first summary, so 4 and 5 must not appear again; the field is still
  // sent, but empty.
  journal.Finished(summary);
  EXPECT_EQ(sink.entries.back().at("KEPT_IDS"), "");
}

}  // namespace
