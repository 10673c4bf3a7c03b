/*
 * Runs one command line of the terminal scanner, from its arguments to an exit status. A request
 * about kept items is split off first and goes through its own parser. Everything else is parsed
 * as a scan, and --watch or --journal without its service is refused before a report is made or a
 * drive read. The wanted reports are then gathered in one fan, and a single ScanRun serves either
 * each drive the watch delivers or the one root given. Each scan builds its own dialogs, review,
 * caption and history, while services and reports are shared between scans.
 */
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
  // The loop stops at one character, so "/" stays "/", while "E:\" becomes "E:".
  return root;
}

// One scan of `root` with the answers and reports the command line asked for; returns its exit
// status. `people` is where the questions and the human text go: standard output, or standard
// error when standard output carries the JSON report.
struct ScanRun {
  const CliArguments& parsed;
  const ScanCommandParts& parts;
  TerminalOutput& people;
  ScanReport* report;  // none when no report for machines was asked for

  // The dialogs are new for each scan, so neither the question count nor an input that has ended
  // is carried over to the next drive.
  int Scan(const std::string& root) const {
    TerminalDialogs dialogs(parts.in, people, parts.err, parsed.mode, parts.echoAnswers,
                            parsed.details);
    TerminalReview review(dialogs, people, parsed.details);
    TerminalCaption caption(people);
    TerminalHistoryList history(people);
    scan::ScanServices services{parts.fs, dialogs, parts.clock, parts.scanLogPath()};
    services.keeper = parts.keep.keeper;
    services.work = parts.keep.work;
    services.digest = parts.keep.digest;
    services.drives = parts.drives;
    services.observer = report;
    // The closing note says where the copies went, as the window's does, in this tool's words.
    services.keptCopiesNote = [](std::size_t copies) {
      // A count of 1 gives "1 copy was kept; restore it", 3 gives "3 copies were kept; restore
      // them"; the ending is the same for both.
      return (copies == 1 ? std::string("1 copy was kept; restore it")
                          : std::to_string(copies) + " copies were kept; restore them") +
             " with drivewarden-scan --kept and --restore ID.";
    };
    // Without a review the worm's traces are asked about one by one, as the other traces are.
    if (!parsed.each) services.review = &review;
    const scan::ScanOutcome outcome = scan::StartScanning(services, caption, history, root);
    if (!parts.fs.AttributesReadable(root)) people << scan::kAttributesUnreadNote << "\n" << flush;
    const int status = ExitStatusFor(outcome);
    if (report != nullptr) {
      // Filled only after StartScanning has returned, because the history line and the outcome
      // come from the finished scan.
      ScanSummary summary;
      summary.drive = root;
      // Calling an empty std::function throws, so without a lookup the label is left empty.
      summary.label = parts.station.labelFor ? parts.station.labelFor(root) : std::string();
      summary.history = history.LastItem();
      summary.outcome = outcome;
      summary.exitStatus = status;
      report->Finished(summary);
    }
    return status;
  }
};

}  // namespace

int RunScanCommand(const std::vector<std::string>& args, const ScanCommandParts& parts) {
  if (AsksAboutKeptItems(args)) {
    std::string keptError;
    const auto kept = ParseKeptArguments(args, keptError);
    // Two refusals share this exit: an empty `kept` carries the parser's message, while a parsed
    // one means that no store was supplied.
    if (!kept || parts.keep.kept == nullptr) {
      parts.err << "drivewarden-scan: "
                << TerminalSafe(kept ? "no store of kept items here" : keptError) << "\n"
                << kTryHelp;
      return kExitUsage;
    }
    TerminalDialogs dialogs(parts.in, parts.out, parts.err, kept->mode, parts.echoAnswers);
    return RunKeptCommand(*kept, *parts.keep.kept, parts.clock, dialogs, parts.out, parts.err);
  }
  std::string error;
  const auto parsed = ParseArguments(args, error);
  if (!parsed) {
    parts.err << "drivewarden-scan: " << TerminalSafe(error) << "\n" << kTryHelp;
    return kExitUsage;
  }
  if (parsed->help) {
    parts.out << kUsage;
    return kExitClean;
  }
  if (parsed->watch && parts.station.watch == nullptr) {
    parts.err << "drivewarden-scan: --watch is not available on this system\n";
    return kExitUsage;
  }
  if (parsed->journal && parts.station.journal == nullptr) {
    parts.err
        << "drivewarden-scan: --journal is not available on this system (no systemd journal)\n";
    return kExitUsage;
  }

  // The fan holds plain pointers, so `json` and `journal` must own their reports for as long as
  // `run` may scan.
  ReportFan reports;
  std::unique_ptr<JsonReport> json;
  std::unique_ptr<JournalReport> journal;
  if (parsed->json) reports.Add((json = std::make_unique<JsonReport>(parts.out)).get());
  if (parsed->journal) {
    journal =
        std::make_unique<JournalReport>(*parts.station.journal, [&parts](const std::string& line) {
          parts.err << "drivewarden-scan: " << TerminalSafe(line) << "\n" << flush;
        });
    reports.Add(journal.get());
  }
  // With no report added the scan gets null instead of an empty fan, and so composes no summary.
  const ScanRun run{*parsed, parts, parsed->json ? parts.err : parts.out,
                    reports.Empty() ? nullptr : &reports};

  if (parsed->watch) {
    try {
      parts.station.watch->Start();
    } catch (const std::exception& e) {
      parts.err << "drivewarden-scan: cannot watch for drives: " << TerminalSafe(e.what()) << "\n";
      return kExitCannotRun;
    }
    // Written to standard error, where it cannot mix with a JSON report on standard output.
    parts.err << "Waiting for removable drives; SIGINT (Ctrl+C) or SIGTERM ends the watch between "
                 "scans.\n"
              << flush;
    try {
      // An arrival without a value ends the watch normally. A scan's exit status is not returned
      // from here; it reaches the reports through the summary.
      while (const std::optional<std::string> root = parts.station.watch->NextArrival()) {
        run.Scan(*root);
      }
    } catch (const std::exception& e) {
      parts.err << "drivewarden-scan: the watch for drives failed: " << TerminalSafe(e.what())
                << "\n";
      return kExitCannotRun;
    }
    return kExitClean;
  }

  const std::string root = WithoutTrailingSeparators(parsed->root);
  if (!scan::IsFolder(parts.fs, root)) {
    parts.err << "drivewarden-scan: " << TerminalSafe(parsed->root) << " is not a present folder\n";
    return kExitUsage;
  }
  return run.Scan(root);
}

}  // namespace dw::app::cli
