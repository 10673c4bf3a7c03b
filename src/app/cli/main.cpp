#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/scan_command.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/scan_log_location.h"

int main(int argc, char** argv) {
  namespace linux_backend = dw::platform::linux_backend;
  const std::vector<std::string> args(argv + 1, argv + argc);
  linux_backend::LinuxFileSystem fs;
  linux_backend::LinuxClock clock;
  // Answers typed on a terminal are already visible; piped ones are shown beside their question.
  const bool echoAnswers = ::isatty(STDIN_FILENO) == 0;
  return dw::app::cli::RunScanCommand(
      args, std::cin, std::cout, std::cerr, fs, clock,
      [] { return linux_backend::ScanLogPath(linux_backend::ApplicationFolder()); }, echoAnswers);
}
