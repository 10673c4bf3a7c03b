#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "computer/computer_paths.h"
#include "platform/computer_system.h"

namespace dw::computer {

// Where a start-up entry lives.
enum class EntryPlace {
  kRunKey,         // a value of a Run or RunOnce key
  kWinlogon,       // a part added to Winlogon's Shell or Userinit value
  kStartupFolder,  // a file in a Startup folder (a shortcut, read with the shortcut reader)
  kTask,           // a scheduled task's definition file
};

// Something that starts at logon, read from where Windows reads it.
struct StartupEntry {
  EntryPlace place = EntryPlace::kRunKey;
  std::string where;    // the key ("HKCU\Software\...\Run") or the folder holding the file
  std::string name;     // the value's name, or the file's name below `where`
  std::string command;  // what it starts, as written there
  // What it starts, environment variables expanded: a program and its arguments each.
  std::vector<SplitCommand> runs;
  std::optional<platform::StartupValue> value;  // registry entries: the value as read
  std::string part;  // kWinlogon: this entry's part of the value, which keeps the others
  std::string file;  // kStartupFolder, kTask: the file's full path
  bool mayChange = false;
};

// A program running now, its command line cut as Windows started it.
struct Process {
  platform::RunningProgram running;
  SplitCommand run;  // the program file and the arguments of its command line
};

// Everything the rules look at: read once, then judged without the system.
struct ComputerPicture {
  platform::ComputerFolders folders;
  std::vector<StartupEntry> entries;
  std::vector<Process> processes;
  // Start-up places this user may not read, as people name them: not checked.
  std::vector<std::string> unread;
};

// "HKCU", "HKLM": a root as people write it.
std::string RootName(std::uint32_t root);

// The parts of a Winlogon value that are not Windows' own: for Shell everything but explorer,
// for Userinit everything but userinit, each part as written between the commas.
std::vector<std::string> WinlogonAdditions(const std::string& valueName, const std::string& data,
                                           const std::string& windowsFolder);

// The value's data with one part taken out, the other parts and a trailing comma kept.
std::string WithoutPart(const std::string& data, const std::string& part);

// Reads the start-up entries and the running programs.
ComputerPicture ReadPicture(platform::ComputerSystem& system);

}  // namespace dw::computer
