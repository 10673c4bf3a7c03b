#pragma once

#include <string>
#include <vector>

#include "app/cli/terminal_text_io.h"
#include "computer/computer_kept.h"
#include "platform/computer_system.h"
#include "platform/host_files.h"

namespace dw::app::cli {

// What --computer needs; a system without it refuses the option.
struct ComputerParts {
  platform::ComputerSystem& system;
  computer::ComputerKept& kept;
  platform::HostFiles& files;  // to read the removed payloads from the store of kept items
  std::string storeFolder;
};

// True when the command line asks for the computer check.
bool AsksAboutComputer(const std::vector<std::string>& args);

// The computer check on a terminal: `args` are --computer and the answer, --details and --json
// options. Finds the worm's start-up entries, running programs and files, puts them to the user
// in one review, cleans what is ticked and returns the exit status, as a drive scan does.
// `parts` null: this system has no such check (Linux), which the message says.
int RunComputerCommand(const std::vector<std::string>& args, TerminalInput& in, TerminalOutput& out,
                       TerminalOutput& err, bool echoAnswers, ComputerParts* parts);

}  // namespace dw::app::cli
