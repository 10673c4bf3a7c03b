#include <windows.h>
// For CommandLineToArgvW.
#include <shellapi.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/cli/computer_command.h"
#include "app/cli/scan_command.h"
#include "app/cli/terminal_text.h"
#include "app/cli/terminal_text_io.h"
#include "app/cli/terminal_work.h"
#include "computer/all_kept_items.h"
#include "drives/drive_list.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/windows/application_paths.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/windows_clock.h"
#include "platform/windows/windows_computer_system.h"
#include "platform/windows/windows_drive_source.h"
#include "platform/windows/windows_file_system.h"
#include "platform/windows/windows_host_files.h"
#include "platform/windows/windows_kept_places.h"
#include "platform/windows/windows_sha256.h"
#include "scan/paths.h"

namespace {

namespace win = dw::platform::windows;

// The arguments in UTF-8, whatever the ANSI code page: a drive or folder name may hold any
// character.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) args.push_back(win::WideToUtf8(wide[i]));
  if (wide != nullptr) LocalFree(wide);
  return args;
}

bool IsConsole(DWORD which) {
  return GetFileType(GetStdHandle(which)) == FILE_TYPE_CHAR;
}

}  // namespace

int main() {
  // The core speaks UTF-8; a console shows and reads it as such.
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  const std::vector<std::string> args = Arguments();
  dw::app::cli::FileInput stdinText(stdin);
  dw::app::cli::FileOutput stdoutText(stdout);
  dw::app::cli::FileOutput stderrText(stderr);
  win::WindowsDriveSource drives;
  if (args.size() == 1 && args[0] == "--list") {
    for (const std::string& letter : drives.DriveLetters()) {
      if (!drives.IsReady(letter)) continue;
      if (drives.DriveType(letter) != dw::platform::drive_type::kRemovable) continue;
      stdoutText << dw::app::cli::TerminalSafe(
                        dw::drives::DriveLabel(drives.VolumeName(letter), letter))
                 << '\t' << letter << ":\t" << letter << ":\\\n";
    }
    return 0;
  }
  win::WindowsFileSystem fs;
  win::WindowsClock clock;
  win::WindowsHostFiles hostFiles;
  win::WindowsSha256 sha256;
  win::WindowsSha256 scanDigest;
  win::WindowsDrivePlaces places;
  const dw::keep::StoreServices store{hostFiles, sha256, places, win::KeptStoreFolder(), {}};
  dw::keep::Keeper keeper(store);
  dw::keep::KeptStore driveKept(store);
  // Answers typed on a console are already visible; piped ones are shown beside their question.
  const bool echoAnswers = !IsConsole(STD_INPUT_HANDLE);
  // The computer's own kept items stand beside the drives' in one list.
  win::WindowsComputerSystem computer;
  dw::computer::ComputerKept computerKept(hostFiles, sha256, win::KeptStoreFolder());
  dw::computer::AllKeptItems kept(driveKept, computerKept, computer);
  if (dw::app::cli::AsksAboutComputer(args)) {
    dw::app::cli::ComputerParts parts{computer, computerKept, hostFiles, win::KeptStoreFolder()};
    return dw::app::cli::RunComputerCommand(args, stdinText, stdoutText, stderrText, echoAnswers,
                                            &parts);
  }
  // The progress line only where a person watches standard error.
  dw::app::cli::TerminalWork work(stderrText);
  return dw::app::cli::RunScanCommand(
      args,
      {.in = stdinText,
       .out = stdoutText,
       .err = stderrText,
       .fs = fs,
       .clock = clock,
       .scanLogPath = [] { return dw::scan::JoinPath(win::ApplicationFolder(), "scan.log"); },
       .echoAnswers = echoAnswers,
       .keep = {.keeper = &keeper,
                .kept = &kept,
                .work = IsConsole(STD_ERROR_HANDLE) ? &work : nullptr,
                .digest = &scanDigest},
       .drives = nullptr,
       // No watch and no journal here: --watch and --journal are refused with a reason.
       .station = {
           .watch = nullptr, .journal = nullptr, .labelFor = [&drives](const std::string& root) {
             if (root.size() != 2 || root[1] != ':') return std::string();
             try {
               return drives.VolumeName(root.substr(0, 1));
             } catch (const std::exception&) {
               return std::string();
             }
           }}});
}
