// Reading a shortcut's command line as its program reads it: any arguments, under any of the
// programs read, end in a list of non-empty names whose count and sizes stay within the work
// the reading allows for the line: its size times the longest line cmd reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "scan/readers/command_line_launches.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const char* const kPrograms[] = {
      R"(C:\Windows\System32\cmd.exe)",
      "powershell.exe",
      "conhost.exe",
      "wscript",
      "cscript.exe",
      "rundll32.exe",
      "regsvr32",
      "msiexec.exe",
      "mshta.exe",
      "explorer.exe",
      "%ComSpec%",
      "pwsh",
      "forfiles.exe",
      "pcalua",
      "wmic",
      "schtasks",
      "scriptrunner",
      "syncappvpublishingserver",
  };
  if (size == 0) return 0;
  const char* program = kPrograms[data[0] % (sizeof kPrograms / sizeof kPrograms[0])];
  const std::string arguments(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto launches = dw::scan::LaunchesOf(program, arguments);
  // Variables let a short line name long names, but never past the reading's work.
  const std::size_t work = 2 * 8192 * (arguments.size() + 8);
  std::size_t named = 0;
  for (const auto& launch : launches) {
    DW_FUZZ_CHECK(!launch.name.empty());
    named += launch.name.size();
  }
  DW_FUZZ_CHECK(launches.size() <= work);
  DW_FUZZ_CHECK(named <= work);
  return 0;
}
