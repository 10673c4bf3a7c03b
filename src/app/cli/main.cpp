#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/computer_command.h"
#include "app/cli/linux_drive_watch.h"
#include "app/cli/scan_command.h"
#include "app/cli/systemd_journal_sink.h"
#include "app/cli/terminal_text.h"
#include "app/cli/terminal_text_io.h"
#include "app/cli/terminal_work.h"
#include "drives/drive_list.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/kept_store_location.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_drive_source.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/scan_log_location.h"
#include "platform/linux/scan_phase_times.h"
#include "platform/linux/user_folders.h"

int main(int argc, char** argv) {
  dw::platform::linux_backend::MarkScanPhase("started");
  namespace linux_backend = dw::platform::linux_backend;
  const std::vector<std::string> args(argv + 1, argv + argc);
  dw::app::cli::FileInput stdinText(stdin);
  dw::app::cli::FileOutput stdoutText(stdout);
  dw::app::cli::FileOutput stderrText(stderr);
  // Drive roots such as "E:" name the removable volumes by the letters the drive list shows.
  linux_backend::LinuxDriveSource drives;
  if (args.size() == 1 && args[0] == "--list") {
    for (const std::string& letter : drives.DriveLetters()) {
      if (drives.DriveType(letter) != dw::platform::drive_type::kRemovable) continue;
      for (const auto& volume : drives.Volumes()) {
        if (volume.letter == letter) {
          // Labels and mount folders come from the stick: shown escaped.
          stdoutText << dw::app::cli::TerminalSafe(dw::drives::DriveLabel(volume.label, letter))
                     << '\t' << letter << ":\t" << dw::app::cli::TerminalSafe(volume.mountPoint)
                     << '\n';
        }
      }
    }
    return 0;
  }
  if (dw::app::cli::AsksAboutComputer(args)) {
    // Windows worms do not run here: there is no computer side to check.
    return dw::app::cli::RunComputerCommand(args, stdinText, stdoutText, stderrText, false,
                                            nullptr);
  }
  linux_backend::LinuxFileSystem fs(drives.PathMapper());
  linux_backend::LinuxClock clock;
  linux_backend::LinuxHostFiles hostFiles;
  linux_backend::LinuxSha256 sha256;
  linux_backend::LinuxSha256 scanDigest;
  linux_backend::LinuxDrivePlaces places(drives);
  // Root run with HOME in another user's folder would write through whatever links that user
  // planted there: refused before anything is written.
  const bool writesNothing = args.size() == 1 && (args[0] == "--help" || args[0] == "--version");
  if (const std::string foreign = linux_backend::ForeignUserFolder();
      !foreign.empty() && !writesNothing) {
    stderrText << "drivewarden-scan: " << dw::app::cli::TerminalSafe(foreign) << "\n";
    return dw::app::cli::kExitCannotRun;
  }
  // What the store does of its own accord goes to the diagnostic stream only.
  const dw::keep::StoreServices store{
      hostFiles, sha256,
      places,    linux_backend::KeptStoreFolder(),
      {},        [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }};
  dw::keep::Keeper keeper(store);
  dw::keep::KeptStore kept(store);
  // Answers typed on a terminal are already visible; piped ones are shown beside their question.
  const bool echoAnswers = ::isatty(STDIN_FILENO) == 0;
  // The progress line only where a person watches standard error.
  dw::app::cli::TerminalWork work(stderrText);
  dw::app::cli::LinuxDriveWatch watch(drives);
  dw::app::cli::SystemdJournalSink journal;
  dw::app::cli::StationParts station{
      .watch = &watch, .journal = &journal, .labelFor = [&drives](const std::string& root) {
        // A drive letter, or the folder a volume is mounted on.
        drives.Refresh();
        for (const auto& volume : drives.Volumes()) {
          if (root == volume.letter + ":" || root == volume.mountPoint) {
            return volume.label;
          }
        }
        return std::string();
      }};
  linux_backend::MarkScanPhase("ready to scan");
  const int status = dw::app::cli::RunScanCommand(
      args,
      {.in = stdinText,
       .out = stdoutText,
       .err = stderrText,
       .fs = fs,
       .clock = clock,
       .scanLogPath = [] { return linux_backend::ScanLogPath(linux_backend::ApplicationFolder()); },
       .echoAnswers = echoAnswers,
       .keep = {.keeper = &keeper,
                .kept = &kept,
                .work = ::isatty(STDERR_FILENO) != 0 ? &work : nullptr,
                .digest = &scanDigest},
       .drives = &drives,
       .station = station});
  linux_backend::MarkScanPhase("done");
  return status;
}
