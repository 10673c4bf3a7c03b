#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/file_system.h"

namespace dw::app::cli {

inline constexpr int kExitClean = 0;
inline constexpr int kExitThreatOffered = 1;
inline constexpr int kExitUsage = 2;

// The terminal scanner: parses `args` (without the program name), scans the root with the
// same engine, texts and history as the window, and returns the exit status. `scanLogPath` is
// asked only once a scan will run, so a refused command line writes nothing.
int RunScanCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err, platform::FileSystem& fs, platform::Clock& clock,
                   const std::function<std::string()>& scanLogPath, bool echoAnswers = false);

}  // namespace dw::app::cli
