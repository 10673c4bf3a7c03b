#pragma once

#include <string>

namespace dw::testing {

struct CliRun {
  int status;  // the exit status, -1 when the program did not exit
  std::string out, err;
};

// Runs the terminal scanner as a user does, from within `home`: a copy of the program in
// home/app (made on the first run; its scan.log lands beside it), its kept items in a data home
// of its own at home/data. `args` are shell words; `input` is what it reads.
// `environment` goes before the program on its command line ("TZ=UTC0").
CliRun RunCli(const std::string& home, const std::string& args, const std::string& input = "",
              const std::string& environment = "");

}  // namespace dw::testing
