#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/cli/drive_watch.h"
#include "app/cli/exit_status.h"
#include "app/cli/journal_sink.h"
#include "app/cli/kept_command.h"
#include "app/cli/terminal_text_io.h"
#include "platform/clock.h"
#include "platform/drive_source.h"
#include "platform/file_system.h"
#include "platform/long_work.h"
#include "platform/sha256.h"
#include "scan/keep_before_removal.h"

namespace dw::app::cli {

inline constexpr int kExitUsage = kExitCannotRun;

// Keeping before removal, and the store that --kept, --restore and --forget act on.
struct KeepParts {
  scan::KeepBeforeRemoval* keeper = nullptr;
  keep::KeptItems* kept = nullptr;
  // Shows how far keeping and removing are (on a terminal); none shows nothing.
  platform::LongWork* work = nullptr;
  // Compares the worm's program copies by their bytes; none compares nothing.
  platform::Sha256* digest = nullptr;
};

// What the station modes need from the system; each one left out refuses its option.
struct StationParts {
  DriveWatch* watch = nullptr;     // --watch
  JournalSink* journal = nullptr;  // --journal
  // The volume label of the drive at a root, for the reports; empty when none is known.
  std::function<std::string(const std::string& root)> labelFor = nullptr;
};

// What the terminal scanner reads, writes and works with.
struct ScanCommandParts {
  TerminalInput& in;
  TerminalOutput& out;
  TerminalOutput& err;
  platform::FileSystem& fs;
  platform::Clock& clock;
  // Asked only once a scan will run, so a refused command line writes nothing.
  std::function<std::string()> scanLogPath;
  // Prints each answer read beside its question, for input that does not come from a terminal.
  bool echoAnswers = false;
  KeepParts keep = {};
  platform::DriveSource* drives = nullptr;
  StationParts station = {};
};

// The terminal scanner: parses `args` (without the program name), scans the root with the
// same engine, texts and history as the window, and returns the exit status.
int RunScanCommand(const std::vector<std::string>& args, const ScanCommandParts& parts);

}  // namespace dw::app::cli
