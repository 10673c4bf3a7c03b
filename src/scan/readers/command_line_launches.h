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
// names them, each read as the named program reads its own command line, and what that hands
// on read as the program it hands it to reads it, as deep as the line goes:
// - cmd: its switches and /c, /k, /r (glued or not, /v delayed expansion), a quoted command
//   stripped of its outer quotes, "^", %var% and !var!, set, the separators & && || | and line
//   ends, parentheses, if, else, for, call, rem, cd, pushd and popd (names then lie in that
//   folder), start with its title and switches (/d among them), and "<" and pipes: a file handed
//   in as input is run only when the cmd or PowerShell receiving it reads commands from it;
// - wscript and cscript with their engine switches; mshta's file or its vbscript: and
//   javascript: body, whose Run, Exec, ShellExecute and Execute strings are read in turn;
// - powershell and pwsh: -File, -Command, -EncodedCommand, positional commands; call
//   operators, Start-Process, Invoke-Expression fed by a pipeline or given a string or a file's
//   content, Invoke-Item, and the shell objects' Run, Exec and ShellExecute;
// - rundll32's entry points that run a file, regsvr32 (/i:), msiexec (glued switches), forfiles
//   (/p, /m, /c with 0xHH and @file), pcalua, wmic's process call create, conhost, scriptrunner,
//   schtasks /tr, cmstp, syncappvpublishingserver and the other Windows programs that run a
//   file given to them; explorer, which starts a program and opens anything else.
// Any other program gives nothing. The work is bounded by the line's size.
std::vector<Launch> LaunchesOf(std::string_view program, std::string_view arguments);

// The program's name as these readers know it: the last part of the path in lower case,
// without ".exe" and trailing dots; "%comspec%" reads as "cmd".
std::string ProgramName(std::string_view path);

// True for the programs whose command lines LaunchesOf reads (explorer aside): they run what
// their arguments name.
bool IsLaunchingProgram(std::string_view path);

}  // namespace dw::scan
