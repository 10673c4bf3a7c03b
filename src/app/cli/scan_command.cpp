#include "app/cli/scan_command.h"

#include <exception>
#include <memory>

#include "app/cli/cli_arguments.h"
#include "app/cli/journal_report.h"
#include "app/cli/json_report.h"
#include "app/cli/terminal_controls.h"
#include "app/cli/terminal_dialogs.h"
#include "app/cli/terminal_review.h"
#include "app/cli/terminal_text.h"
#include "scan/drive_scan.h"
#include "scan/file_queries.h"
#include "scan/scan_notes.h"

namespace dw::app::cli {

namespace {

// "/media/stick/" and "/media/stick" name the same root; the caption shows it without the slash.
std::string WithoutTrailingSeparators(std::string root) {
  while (root.size() > 1 && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  return root;
}

// One scan of `root` with the answers and reports the command line asked for; returns its exit
// status. `people` is where the questions and the human text go: standard output, or standard
// error when standard output carries the JSON report.
struct ScanRun {
  const CliArguments& parsed;
  TerminalInput& in;
  TerminalOutput& people;
  TerminalOutput& err;
  platform::FileSystem& fs;
  platform::Clock& clock;
  const std::function<std::string()>& scanLogPath;
  bool echoAnswers;
  const KeepParts& keep;
  platform::DriveSource* drives;
  const StationParts& station;
  ScanReport* report;  // none when no report for machines was asked for

  int Scan(const std::string& root) const {
    TerminalDialogs dialogs(in, people, err, parsed.mode, echoAnswers, parsed.details);
    TerminalReview review(dialogs, people, parsed.details);
    TerminalCaption caption(people);
    TerminalHistoryList history(people);
    scan::ScanServices services{fs, dialogs, clock, scanLogPath()};
    services.keeper = keep.keeper;
    services.work = keep.work;
    services.digest = keep.digest;
    services.drives = drives;
    services.observer = report;
    // The closing note says where the copies went, as the window's does, in this tool's words.
    services.keptCopiesNote = [](std::size_t copies) {
      return (copies == 1 ? std::string("1 copy was kept; restore it")
                          : std::to_string(copies) + " copies were kept; restore them") +
             " with drivewarden-scan --kept and --restore ID.";
    };
    // Without a review the worm's traces are asked about one by one, as the other traces are.
    if (!parsed.each) services.review = &review;
    const scan::ScanOutcome outcome = scan::StartScanning(services, caption, history, root);
    if (!fs.AttributesReadable(root)) people << scan::kAttributesUnreadNote << "\n" << flush;
    const int status = ExitStatusFor(outcome);
    if (report != nullptr) {
      ScanSummary summary;
      summary.drive = root;
      summary.label = station.labelFor ? station.labelFor(root) : std::string();
      summary.history = history.LastItem();
      summary.outcome = outcome;
      summary.exitStatus = status;
      report->Finished(summary);
    }
    return status;
  }
};

}  // namespace

int RunScanCommand(const std::vector<std::string>& args, TerminalInput& in, TerminalOutput& out,
                   TerminalOutput& err, platform::FileSystem& fs, platform::Clock& clock,
                   const std::function<std::string()>& scanLogPath, bool echoAnswers,
                   const KeepParts& keep, platform::DriveSource* drives,
                   const StationParts& station) {
  if (AsksAboutKeptItems(args)) {
    std::string keptError;
    const auto kept = ParseKeptArguments(args, keptError);
    if (!kept || keep.kept == nullptr) {
      err << "drivewarden-scan: " << TerminalSafe(kept ? "no store of kept items here" : keptError)
          << "\n"
          << kTryHelp;
      return kExitUsage;
    }
    TerminalDialogs dialogs(in, out, err, kept->mode, echoAnswers);
    return RunKeptCommand(*kept, *keep.kept, clock, dialogs, out, err);
  }
  std::string error;
  const auto parsed = ParseArguments(args, error);
  if (!parsed) {
    err << "drivewarden-scan: " << TerminalSafe(error) << "\n" << kTryHelp;
    return kExitUsage;
  }
  if (parsed->help) {
    out << kUsage;
    return kExitClean;
  }
  if (parsed->watch && station.watch == nullptr) {
    err << "drivewarden-scan: --watch is not available on this system\n";
    return kExitUsage;
  }
  if (parsed->journal && station.journal == nullptr) {
    err << "drivewarden-scan: --journal is not available on this system (no systemd journal)\n";
    return kExitUsage;
  }

  ReportFan reports;
  std::unique_ptr<JsonReport> json;
  std::unique_ptr<JournalReport> journal;
  if (parsed->json) reports.Add((json = std::make_unique<JsonReport>(out)).get());
  if (parsed->journal) {
    journal = std::make_unique<JournalReport>(*station.journal, [&err](const std::string& line) {
      err << "drivewarden-scan: " << TerminalSafe(line) << "\n" << flush;
    });
    reports.Add(journal.get());
  }
  const ScanRun run{*parsed,     in,          parsed->json ? err : out,
                    err,         fs,          clock,
                    scanLogPath, echoAnswers, keep,
                    drives,      station,     reports.Empty() ? nullptr : &reports};

  if (parsed->watch) {
    try {
      station.watch->Start();
    } catch (const std::exception& e) {
      err << "drivewarden-scan: cannot watch for drives: " << TerminalSafe(e.what()) << "\n";
      return kExitCannotRun;
    }
    err << "Waiting for removable drives; SIGINT (Ctrl+C) or SIGTERM ends the watch between "
           "scans.\n"
        << flush;
    try {
      while (const std::optional<std::string> root = station.watch->NextArrival()) {
        run.Scan(*root);
      }
    } catch (const std::exception& e) {
      err << "drivewarden-scan: the watch for drives failed: " << TerminalSafe(e.what()) << "\n";
      return kExitCannotRun;
    }
    return kExitClean;
  }

  const std::string root = WithoutTrailingSeparators(parsed->root);
  if (!scan::IsFolder(fs, root)) {
    err << "drivewarden-scan: " << TerminalSafe(parsed->root) << " is not a present folder\n";
    return kExitUsage;
  }
  return run.Scan(root);
}

}  // namespace dw::app::cli
