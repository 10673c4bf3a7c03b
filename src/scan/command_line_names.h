#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dw::scan {

// True when the path names a command interpreter or script host that runs what its arguments
// name: cmd, wscript, cscript, rundll32, regsvr32, msiexec, mshta, powershell or pwsh, in any
// case, with or without ".exe", in any folder.
bool IsCommandInterpreter(std::string_view path);

// The words of a shortcut's arguments that may name a file, in the order they appear, repeats
// kept. Words are read as cmd reads them: blanks, "&", "|", "<" and ">" end a word outside
// quotes; quotes group and are dropped (Report" ".docx is the word "Report .docx"); "^" takes
// the next character as it is. Each word is also offered in its pieces before "," and ";"
// (rundll32's "file,entry") and without enclosing parentheses or single quotes. After /c, /k
// or /r, a quoted command is also read once more without its outer quotes, as cmd does.
// Switches ("/c", "/q") are left out; other command words ("start", "exit") are not, so the
// caller checks each word against what exists.
std::vector<std::string> NamesInCommandLine(std::string_view arguments);

// The names along a path below a drive's root, as views into `path`: "E:\rootdir\x.vbs",
// "\rootdir\x.vbs" and "rootdir\x.vbs" all give {"rootdir", "x.vbs"}; "." parts are skipped
// and ".." steps back. Empty when the path cannot lie on the drive the shortcut sits on as
// written: a network or device path, an environment variable, a URL, ".." above the root.
// Any drive letter is accepted: a worm writes the letter the stick had on the PC it spread from.
std::vector<std::string_view> PartsBelowRoot(std::string_view path);

}  // namespace dw::scan
