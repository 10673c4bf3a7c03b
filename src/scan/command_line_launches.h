#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dw::scan {

// How a command line names a file or folder.
enum class LaunchKind {
  kRun,    // executed whatever it is: cmd's command word or input, a script host's script,
           // rundll32's library, msiexec's package, PowerShell's -File or call operator
  kStart,  // handed to "start" or Start-Process: run when it is a program, opened otherwise
  kOpen,   // opened for the user: explorer's folder, or an argument of another program
};

struct Launch {
  std::string name;  // as written, quotes and escapes removed
  LaunchKind kind = LaunchKind::kRun;
};

// What running `program` with `arguments` runs, starts and opens, in the order the command line
// names them, each read as the named program reads its own command line: cmd (after /c, /k or
// /r, glued or not, a quoted command stripped of its outer quotes; commands split at & and |;
// start's switches and title; "<" input), wscript and cscript, mshta, rundll32, regsvr32,
// msiexec, powershell and pwsh (-File, -Command, -EncodedCommand, positional commands; call
// operators and Start-Process), conhost (--headless and its other options), explorer. A program
// that is not one of these gives nothing. Nesting ("cmd /c start wscript x.vbs") is followed a
// few levels deep.
std::vector<Launch> LaunchesOf(std::string_view program, std::string_view arguments);

// The program's name as these readers know it: the last part of the path in lower case,
// without ".exe" and trailing dots; "%comspec%" reads as "cmd".
std::string ProgramName(std::string_view path);

// True for the programs whose command lines LaunchesOf reads (explorer aside): they run what
// their arguments name.
bool IsLaunchingProgram(std::string_view path);

}  // namespace dw::scan
