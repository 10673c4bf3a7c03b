/*
 * Runs the scanner through the shell inside the given home folder, with its input, output and
 * errors kept as files there, then returns the exit status and both texts.
 */
#include "app/cli/run_cli.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "platform/linux/scratch_folder.h"

namespace dw::testing {

CliRun RunCli(const std::string& home, const std::string& args, const std::string& input,
              const std::string& environment) {
  namespace fs = std::filesystem;
  const std::string program = home + "/app/drivewarden-scan";
  if (!fs::exists(program)) {
    fs::create_directories(home + "/app");
    fs::copy_file(DW_CLI_PROGRAM, program);
    fs::permissions(program, fs::perms::owner_all);
  }
  WriteFile(home + "/input", input);
  // XDG_DATA_HOME comes after the caller's environment, so it wins. The single quotes mean home
  // itself must hold none.
  const std::string command = "cd '" + home + "' && " + environment + " XDG_DATA_HOME='" + home +
                              "/data' '" + program + "' " + args + " <input >out 2>err";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(home + "/out"), ReadFile(home + "/err")};
}

}  // namespace dw::testing
