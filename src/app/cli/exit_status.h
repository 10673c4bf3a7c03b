#pragma once

#include "scan/drive_scan.h"

namespace dw::app::cli {

// What a script can rely on: the exit status says whether anything was found and whether all of
// it was dealt with, never how the user was asked.
inline constexpr int kExitClean = 0;        // nothing found
inline constexpr int kExitAllDealt = 1;     // found, and all of it removed or made visible
inline constexpr int kExitCannotRun = 2;    // bad usage, no such drive, no access to its root
inline constexpr int kExitThreatsLeft = 3;  // found, and something stayed: No, left, or failed

// The exit status of one scan.
int ExitStatusFor(const scan::ScanOutcome& outcome);

}  // namespace dw::app::cli
