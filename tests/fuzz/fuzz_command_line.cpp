// Reading a shortcut's command line as its program reads it: any arguments, under any of the
// programs read, end in a bounded list of names, each a non-empty piece of what was written
// (or of the command PowerShell was given encoded).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "scan/command_line_launches.h"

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
  };
  if (size == 0) return 0;
  const char* program = kPrograms[data[0] % (sizeof kPrograms / sizeof kPrograms[0])];
  const std::string arguments(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto launches = dw::scan::LaunchesOf(program, arguments);
  // Nesting is followed a few levels only, so no line yields more names than it has bytes,
  // several times over.
  DW_FUZZ_CHECK(launches.size() <= 8 * (arguments.size() + 1));
  for (const auto& launch : launches) {
    DW_FUZZ_CHECK(!launch.name.empty());
    DW_FUZZ_CHECK(launch.name.size() <= arguments.size());
  }
  return 0;
}
