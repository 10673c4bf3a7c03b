#include "app/cli/scan_command.h"

#include "app/cli/cli_arguments.h"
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

}  // namespace

int RunScanCommand(const std::vector<std::string>& args, TerminalInput& in, TerminalOutput& out,
                   TerminalOutput& err, platform::FileSystem& fs, platform::Clock& clock,
                   const std::function<std::string()>& scanLogPath, bool echoAnswers,
                   const KeepParts& keep, platform::DriveSource* drives) {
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
  const std::string root = WithoutTrailingSeparators(parsed->root);
  if (!scan::IsFolder(fs, root)) {
    err << "drivewarden-scan: " << TerminalSafe(parsed->root) << " is not a present folder\n";
    return kExitUsage;
  }

  TerminalDialogs dialogs(in, out, err, parsed->mode, echoAnswers, parsed->details);
  TerminalReview review(dialogs, out, parsed->details);
  TerminalCaption caption(out);
  TerminalHistoryList history(out);
  scan::ScanServices services{fs, dialogs, clock, scanLogPath()};
  services.keeper = keep.keeper;
  services.work = keep.work;
  services.drives = drives;
  // Without a review the worm's traces are asked about one by one, as the other traces are.
  if (!parsed->each) services.review = &review;
  const scan::ScanOutcome outcome = scan::StartScanning(services, caption, history, root);
  if (!fs.AttributesReadable(root)) out << scan::kAttributesUnreadNote << "\n" << flush;
  // Threats offered count whether they were asked one by one or listed for one decision.
  return dialogs.QuestionsAsked() > 0 || outcome.found > 0 ? kExitThreatOffered : kExitClean;
}

}  // namespace dw::app::cli
