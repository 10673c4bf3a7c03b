/*
 * Gathers into one ComputerPicture what starts with Windows and what is running, without judging
 * or changing it. ReadPicture calls one reader for each kind of place, and each appends its
 * entries to the same list. An entry holds the command as written, for showing, and the programs
 * it runs with variables expanded. Folders that cannot be listed are named in the unread list.
 * WinlogonAdditions and WithoutPart cut a value at the same commas, so a part found by the first
 * can be taken out by the second.
 */
#include "computer/computer_picture.h"

#include "computer/task_definition.h"

#include "platform/registry.h"
#include "scan/readers/command_line_launches.h"
#include "scan/readers/shortcut_reader.h"

namespace dw::computer {

namespace {

constexpr const char* kRunKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Run",
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
};
// On 64-bit Windows, the machine-wide Run key of 32-bit programs is found here; ReadPicture reads
// it under HKLM only.
constexpr const char* kRunKey32 = "Software\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kWinlogonKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
// Larger files in the task folder are not read: no definition is that big.
constexpr std::size_t kMaxDefinitionBytes = 1024 * 1024;
// A shortcut padded beyond this is not read whole; no real one comes near it.
constexpr std::size_t kMaxShortcutBytes = 64u * 1024 * 1024;

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// Empty parts and spaces are kept, because WithoutPart looks for a part by its exact text: "a, b,"
// gives "a", " b" and "". Empty data gives one empty part.
std::vector<std::string> Parts(const std::string& data) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto comma = data.find(',', start);
    // When no comma is left, the count comes out larger than the text, and substr then takes all
    // of the rest.
    parts.push_back(data.substr(start, comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// Only plain and expandable strings hold a command line; values of other types are passed over by
// both registry readers.
bool IsText(std::uint32_t type) {
  return type == platform::reg::kRegSz || type == 2;  // REG_EXPAND_SZ
}

// Variables are expanded before the cut, so the program comes out as a full path: "%windir%\a.exe"
// -b gives the program C:\Windows\a.exe and the arguments -b.
SplitCommand Expanded(platform::ComputerSystem& system, const std::string& command) {
  SplitCommand split = Split(system.Expand(command));
  return split;
}

void ReadRunKey(platform::ComputerSystem& system, std::uint32_t root, const std::string& key,
                std::vector<StartupEntry>& entries) {
  const platform::KeyValues values = system.Values(root, key);
  for (const platform::StartupValue& value : values.values) {
    if (!IsText(value.type) || Trimmed(value.data).empty()) continue;
    StartupEntry entry;
    entry.place = EntryPlace::kRunKey;
    entry.where = RootName(root) + "\\" + key;
    entry.name = value.name;
    entry.command = value.data;
    entry.runs.push_back(Expanded(system, value.data));
    // The value is kept beside the command as it was read, type and unexpanded data included. The
    // right to change it is the key's, so all entries of one key share it.
    entry.value = value;
    entry.mayChange = values.mayChange;
    entries.push_back(std::move(entry));
  }
}

// Makes one entry for each added part, not for each value: two programs added to Shell give two
// entries with the same value and different parts.
void ReadWinlogon(platform::ComputerSystem& system, std::uint32_t root,
                  const std::string& windowsFolder, std::vector<StartupEntry>& entries) {
  const platform::KeyValues values = system.Values(root, kWinlogonKey);
  for (const platform::StartupValue& value : values.values) {
    if (!IsText(value.type) || (value.name != "Shell" && value.name != "Userinit")) continue;
    for (const std::string& part : WinlogonAdditions(value.name, value.data, windowsFolder)) {
      StartupEntry entry;
      entry.place = EntryPlace::kWinlogon;
      entry.where = RootName(root) + "\\" + kWinlogonKey;
      entry.name = value.name;
      entry.command = Trimmed(part);
      entry.runs.push_back(Expanded(system, part));
      entry.value = value;
      // The part keeps its spaces, unlike the command shown above, since WithoutPart would not
      // find a trimmed one.
      entry.part = part;
      entry.mayChange = values.mayChange;
      entries.push_back(std::move(entry));
    }
  }
}

// Cuts by the folder's length alone, so the path must begin with the folder. Subfolders stay in
// the name: "C:\T\A\b" in "C:\T" gives "A\b". The min keeps substr from throwing on a path shorter
// than the folder.
std::string NameIn(const std::string& folder, const std::string& path) {
  std::string name = path.substr(std::min(path.size(), folder.size()));
  while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.erase(0, 1);
  return name;
}

bool EndsWithLnk(const std::string& path) {
  const std::string folded = FoldedPath(path);
  return folded.size() > 4 && folded.ends_with(".lnk");
}

// The program Windows opens a script file with by default; empty for other files.
std::string ScriptHostOf(const std::string& path, const std::string& windowsFolder) {
  const std::string folded = FoldedPath(path);
  const auto dot = folded.rfind('.');
  // The last dot may belong to a folder, as in "c:\a.b\c"; the extension is then ".b\c", which
  // matches none of those below. Without a Windows folder no host path can be built.
  if (dot == std::string::npos || windowsFolder.empty()) return {};
  const std::string extension = folded.substr(dot);
  const std::string system32 = windowsFolder + "\\System32\\";
  for (const char* script : {".vbs", ".vbe", ".js", ".jse", ".wsf", ".wsh"}) {
    if (extension == script) return system32 + "wscript.exe";
  }
  if (extension == ".hta") return system32 + "mshta.exe";
  if (extension == ".bat" || extension == ".cmd") return system32 + "cmd.exe";
  return {};
}

void ReadStartupFolder(platform::ComputerSystem& system, const std::string& folder,
                       const platform::ComputerFolders& folders, std::vector<StartupEntry>& entries,
                       std::vector<std::string>& unread) {
  // An empty name means there is no such folder to read, so it is not reported as unread.
  if (folder.empty()) return;
  const std::optional<std::vector<std::string>> files = system.Files(folder, false);
  // No list means the folder could not be read, which the user is told; an empty list means it was
  // read and holds nothing.
  if (!files) {
    unread.push_back("the Startup folder " + folder);
    return;
  }
  for (const std::string& path : *files) {
    const std::string name = NameIn(folder, path);
    // Windows keeps a folder's display settings in this file, so it is no start-up entry. The name
    // is folded so that any case matches.
    if (FoldedPath(name) == "desktop.ini") continue;
    StartupEntry entry;
    entry.place = EntryPlace::kStartupFolder;
    entry.where = folder;
    entry.name = name;
    entry.file = path;
    entry.mayChange = system.MayDelete(path);
    if (EndsWithLnk(path)) {
      const std::optional<std::string> bytes = system.ReadFile(path, kMaxShortcutBytes);
      if (!bytes) continue;
      const scan::Shortcut link = scan::ReadShortcut(*bytes);
      const std::vector<std::string> targets = link.Targets();
      if (!link.readable || targets.empty()) continue;
      entry.command = targets.front() + (link.arguments.empty() ? "" : " " + link.arguments);
      // The target and the arguments are expanded apart and not cut again, so a target with spaces
      // stays whole.
      entry.runs.push_back({system.Expand(targets.front()), system.Expand(link.arguments)});
    } else {
      // Anything else there is opened by what its type is registered with: a script by its
      // host, as Windows registers them out of the box.
      entry.command = path;
      // A script gets two runs, the file itself and its host with the file as argument, so it can
      // be recognised by either. "C:\S\a.vbs" gives that path alone, then wscript.exe with the
      // quoted path.
      entry.runs.push_back({path, ""});
      const std::string host = ScriptHostOf(path, folders.windows);
      if (!host.empty()) {
        // For "C:\S\a b.bat" the arguments are /c ""C:\S\a b.bat"", of which cmd leaves "C:\S\a
        // b.bat" in quotes.
        const bool batch = FoldedPath(host).ends_with("cmd.exe");
        // cmd takes the outer quotes off a command: the inner ones keep a name with spaces.
        entry.runs.push_back({host, batch ? "/c \"\"" + path + "\"\"" : "\"" + path + "\""});
      }
    }
    entries.push_back(std::move(entry));
  }
}

void ReadTasks(platform::ComputerSystem& system, const std::string& folder,
               std::vector<StartupEntry>& entries, std::vector<std::string>& unread);

}  // namespace

// A root other than these two gets the general "HKEY", so the name is for showing and cannot be
// turned back into a root.
std::string RootName(std::uint32_t root) {
  if (root == platform::reg::kHkeyCurrentUser) return "HKCU";
  if (root == platform::reg::kHkeyLocalMachine) return "HKLM";
  return "HKEY";
}

std::vector<std::string> WinlogonAdditions(const std::string& valueName, const std::string& data,
                                           const std::string& windowsFolder) {
  // Any name but "Shell" is treated as Userinit, so callers must pass only these two; ReadWinlogon
  // filters for them.
  const std::string own = valueName == "Shell" ? "explorer" : "userinit";
  std::vector<std::string> additions;
  for (const std::string& part : Parts(data)) {
    const std::string trimmed = Trimmed(part);
    if (trimmed.empty()) continue;
    const SplitCommand split = Split(trimmed);
    // A program of the expected name still counts as an addition when it has arguments or a path
    // outside the Windows folder, as "C:\Temp\explorer.exe" does. With an empty Windows folder
    // only the bare name is passed over.
    const bool bare = split.program.find_first_of("\\/") == std::string::npos;
    // Windows' own: its name alone (found in the Windows folder) or its path there.
    if (scan::ProgramName(split.program) == own && split.arguments.empty() &&
        (bare || IsUnder(split.program, windowsFolder))) {
      continue;
    }
    // Returned untrimmed, since WithoutPart compares parts exactly.
    additions.push_back(part);
  }
  return additions;
}

// Takes out the first part equal to `part`; a second equal one stays. Blank parts are dropped, but
// a comma at the end is kept, as Userinit usually has one: "userinit.exe,a.exe," without "a.exe"
// gives "userinit.exe,". Restore compares the present value with this result, so joining the parts
// differently would make it refuse items already kept.
std::string WithoutPart(const std::string& data, const std::string& part) {
  std::vector<std::string> parts = Parts(data);
  const bool trailingComma = !data.empty() && data.back() == ',';
  std::string out;
  bool removed = false;
  for (const std::string& p : parts) {
    if (!removed && p == part) {
      removed = true;
      continue;
    }
    if (Trimmed(p).empty()) continue;
    if (!out.empty()) out += ',';
    out += p;
  }
  // When no part is left the result is empty, not a lone comma.
  if (trailingComma && !out.empty()) out += ',';
  return out;
}

namespace {

void ReadTasks(platform::ComputerSystem& system, const std::string& folder,
               std::vector<StartupEntry>& entries, std::vector<std::string>& unread) {
  if (folder.empty()) return;
  const std::optional<std::vector<std::string>> files = system.Files(folder, true);
  if (!files) {
    unread.push_back("the scheduled tasks in " + folder);
    return;
  }
  for (const std::string& path : *files) {
    const std::optional<std::string> bytes = system.ReadFile(path, kMaxDefinitionBytes);
    if (!bytes) continue;
    const std::vector<TaskAction> actions = ReadTaskActions(*bytes);
    // Files in which no action is found make no entry.
    if (actions.empty()) continue;
    StartupEntry entry;
    entry.place = EntryPlace::kTask;
    entry.where = folder;
    entry.name = NameIn(folder, path);
    entry.file = path;
    entry.mayChange = system.MayDelete(path);
    // One task file is one entry, however many actions it has: the commands are joined by line
    // breaks for showing, and each action adds its own run.
    for (const TaskAction& action : actions) {
      if (!entry.command.empty()) entry.command += "\n";
      entry.command += action.command + (action.arguments.empty() ? "" : " " + action.arguments);
      // The command is one program, quoted or not; the arguments stand apart.
      std::string program = system.Expand(action.command);
      // Split would cut an unquoted "C:\Program Files\a.exe" at its space, so only a pair of outer
      // quotes is taken off. The length test keeps a single quote character from counting as a
      // pair.
      if (program.size() >= 2 && program.front() == '"' && program.back() == '"') {
        program = program.substr(1, program.size() - 2);
      }
      entry.runs.push_back({program, system.Expand(action.arguments)});
    }
    entries.push_back(std::move(entry));
  }
}

}  // namespace

ComputerPicture ReadPicture(platform::ComputerSystem& system) {
  ComputerPicture picture;
  // The folders come first because the Winlogon, Startup folder and task readers below need their
  // paths.
  picture.folders = system.Folders();
  for (const std::uint32_t root :
       {platform::reg::kHkeyCurrentUser, platform::reg::kHkeyLocalMachine}) {
    for (const char* key : kRunKeys) ReadRunKey(system, root, key, picture.entries);
  }
  ReadRunKey(system, platform::reg::kHkeyLocalMachine, kRunKey32, picture.entries);
  for (const std::uint32_t root :
       {platform::reg::kHkeyCurrentUser, platform::reg::kHkeyLocalMachine}) {
    ReadWinlogon(system, root, picture.folders.windows, picture.entries);
  }
  ReadStartupFolder(system, picture.folders.userStartup, picture.folders, picture.entries,
                    picture.unread);
  ReadStartupFolder(system, picture.folders.commonStartup, picture.folders, picture.entries,
                    picture.unread);
  ReadTasks(system, picture.folders.tasks, picture.entries, picture.unread);
  for (platform::RunningProgram& running : system.Programs()) {
    Process process;
    process.run.program = running.program;
    // The program is the path the system reports; the command line gives only the arguments, since
    // its first word may lack the folder.
    process.run.arguments = Split(running.commandLine).arguments;
    // The move comes last, as the lines above still read from `running`.
    process.running = std::move(running);
    picture.processes.push_back(std::move(process));
  }
  return picture;
}

}  // namespace dw::computer
