#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dw::scan {

// One command line of an autorun file: its key as written (trimmed, letter case kept) and what
// it starts.
struct AutorunCommand {
  std::string key;
  std::string value;
};

// The commands an autorun file gives Windows in its [autorun] section (and the per-processor
// [autorun.*] ones): open=, shellexecute= and every shell\<verb>\command=. Any bytes are
// accepted; lines end in CR LF, LF or CR; a leading byte-order mark, blank lines and ';'
// comments are skipped.
std::vector<AutorunCommand> ParseAutorunCommands(std::string_view text);

// The file a command starts, as parts of a path on the drive ("RECYCLER\x.exe go" gives
// {"RECYCLER", "x.exe"}); empty when it names nothing on the drive (another drive, a bare
// program name with a path of its own, "..").
std::vector<std::string> ProgramOnDrive(std::string_view value);

}  // namespace dw::scan
