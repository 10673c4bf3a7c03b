/*
 * Judges a picture of start-up entries and running programs and lists what ties them to the worm.
 * FindWorm passes their commands to one Judge, whose Run returns a verdict with its evidence and
 * the files involved. Those files then go through addFile, which filters them and merges repeats
 * into one row. A file counts by its hash or by where it lies when a script host runs it, and its
 * bytes are reached only through the caller's hashOf. Nothing on the computer is changed here.
 */
#include "computer/computer_rules.h"

#include <map>

#include "scan/readers/command_line_launches.h"

namespace dw::computer {

namespace {

// Has no subject, so that each use can put its own in front, such as "its program" or "the file".
constexpr const char* kPayloadWhy =
    "has the bytes of a worm's program that a scan removed from a stick";

// True for a drive path such as C:\a.js and for a \\server\share path. A bare a.js or the
// drive-relative C:a.js fails, since which file it means depends on the current folder.
bool IsFullPath(const std::string& path) {
  const bool letter = path.size() >= 3 &&
                      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                      path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return letter || path.starts_with("\\\\");
}

// The Windows folder and Program Files: the system's and the owner's installed programs.
bool IsProtected(const std::string& path, const platform::ComputerFolders& folders) {
  if (IsUnder(path, folders.windows)) return true;
  for (const std::string& folder : folders.programFiles) {
    if (IsUnder(path, folder)) return true;
  }
  return false;
}

bool OnRemovableDrive(const std::string& path, const platform::ComputerFolders& folders) {
  for (const std::string& root : folders.removableRoots) {
    if (IsUnder(path, root)) return true;
  }
  return false;
}

// Where a file lies, as people know the place; nothing for a place that is not every user's to
// write. The innermost named place wins: %APPDATA% before the profile holding it.
std::optional<std::string> OpenPlace(const std::string& path,
                                     const platform::ComputerFolders& folders) {
  // Removable drives are tried first, so a file there is described by its drive even if a writable
  // folder also holds it.
  for (const std::string& root : folders.removableRoots) {
    if (IsUnder(path, root)) return "on the removable drive " + root;
  }
  std::optional<std::string> best;
  std::size_t bestLength = 0;
  for (const auto& [name, folder] : folders.writable) {
    // The longest folder that holds the file wins, so the order of the list matters only between
    // equal lengths, where the later one is taken.
    if (IsUnder(path, folder) && FoldedPath(folder).size() >= bestLength) {
      bestLength = FoldedPath(folder).size();
      best = "in " + name + ", a place every user may write";
    }
  }
  return best;
}

// A file a worm's run names, and how it was known.
struct WormFile {
  std::string path;
  // True only when the file is the command's own program; a file handed to a script host keeps
  // false.
  bool ranAsProgram = false;
  std::string why;
};

// What one command line amounts to. The evidence grows with every match, while `why` keeps the
// first reason found.
struct RunVerdict {
  bool worm = false;
  std::string evidence;  // lines ending in "\n"
  std::string why;
  std::vector<WormFile> files;
};

// Keeps references to the folders, payloads and hash function, so these must outlive it. Its hash
// cache serves the whole check.
class Judge {
 public:
  Judge(const platform::ComputerFolders& folders, const RemovedPayloads& payloads,
        const HashOf& hashOf)
      : folders_(folders), payloads_(payloads), hashOf_(hashOf) {}

  // Caches by folded path, so two spellings that fold alike are read once. A failed read is
  // remembered as well and not tried again.
  std::optional<std::string> Hash(const std::string& path) {
    const std::string key = FoldedPath(path);
    const auto found = hashes_.find(key);
    if (found != hashes_.end()) return found->second;
    return hashes_[key] = hashOf_(path);
  }

  bool IsPayload(const std::string& path) {
    // With no payloads to compare with, no file is hashed at all.
    if (payloads_.empty() || !IsFullPath(path)) return false;
    const std::optional<std::string> hash = Hash(path);
    return hash && payloads_.count(*hash) != 0;
  }

  // Tests the program itself first, then the files it launches if it is a launching program. One
  // command can thus yield several files.
  RunVerdict Run(const SplitCommand& run) {
    RunVerdict verdict;
    if (IsPayload(run.program)) {
      verdict.worm = true;
      verdict.why = "its program " + std::string(kPayloadWhy);
      // Dereferencing the hash is sound because IsPayload has just found it in the cache with a
      // value.
      verdict.evidence +=
          "Program: " + run.program + " " + kPayloadWhy + " (SHA-256 " + *Hash(run.program) + ")\n";
      verdict.files.push_back({run.program, true, "the program " + std::string(kPayloadWhy)});
    }
    if (!scan::IsLaunchingProgram(run.program)) return verdict;
    const std::string host = scan::ProgramName(run.program);
    for (const scan::Launch& launch : scan::LaunchesOf(run.program, run.arguments)) {
      // A file that is merely opened is no sign of the worm, and a name without a full path cannot
      // be tied to one file.
      if (launch.kind == scan::LaunchKind::kOpen || !IsFullPath(launch.name)) continue;
      // Comes before the protected-folder test, so a payload's bytes count even under the Windows
      // folder or Program Files.
      if (IsPayload(launch.name)) {
        verdict.worm = true;
        if (verdict.why.empty()) verdict.why = host + " runs a file that " + kPayloadWhy;
        verdict.evidence += "Runs: " + launch.name + " with " + host + "; the file " + kPayloadWhy +
                            " (SHA-256 " + *Hash(launch.name) + ")\n";
        verdict.files.push_back({launch.name, false, kPayloadWhy});
        continue;
      }
      // Without matching bytes only the place speaks, and installed programs run their own scripts
      // from these folders.
      if (IsProtected(launch.name, folders_)) continue;
      const std::optional<std::string> place = OpenPlace(launch.name, folders_);
      if (!place) continue;
      verdict.worm = true;
      if (verdict.why.empty()) {
        verdict.why = host + " (a script host or interpreter) runs a file " + *place;
      }
      verdict.evidence += "Runs: " + launch.name + " with " + host +
                          " (a script host or interpreter); the file lies " + *place + "\n";
      verdict.files.push_back({launch.name, false, "run by " + host + ", " + *place});
    }
    return verdict;
  }

 private:
  const platform::ComputerFolders& folders_;
  const RemovedPayloads& payloads_;
  const HashOf& hashOf_;
  std::map<std::string, std::optional<std::string>> hashes_;
};

std::string EntryShown(const StartupEntry& entry) {
  switch (entry.place) {
    case EntryPlace::kRunKey:
      return entry.where + "\\" + (entry.name.empty() ? "(Default)" : entry.name);
    case EntryPlace::kWinlogon:
      return entry.where + "\\" + entry.name + ": " + entry.command;
    case EntryPlace::kStartupFolder:
      return entry.file;
    case EntryPlace::kTask:
      return "Task " + entry.name;
  }
  // Reached only if `place` holds none of the enumerators; the switch has no default.
  return entry.name;
}

std::string EntryPlaceText(const StartupEntry& entry) {
  switch (entry.place) {
    case EntryPlace::kRunKey:
      return "Start-up entry: the value " + (entry.name.empty() ? "(Default)" : entry.name) +
             " of " + entry.where + "\n";
    case EntryPlace::kWinlogon:
      // Shows the whole value as read, whereas the entry's command is only the added part.
      return "Start-up entry: an addition to the value " + entry.name + " of " + entry.where +
             " (now \"" + (entry.value ? entry.value->data : "") + "\")\n";
    case EntryPlace::kStartupFolder:
      return "Start-up entry: " + entry.name + " in the Startup folder " + entry.where + "\n";
    case EntryPlace::kTask:
      return "Start-up entry: the scheduled task " + entry.name + ", defined in " + entry.file +
             "\n";
  }
  return {};
}

constexpr const char* kAdminOnly =
    "Only an administrator may change this: it is left. Running as administrator can remove it.\n";

}  // namespace

std::vector<ComputerFinding> FindWorm(const ComputerPicture& picture,
                                      const RemovedPayloads& payloads, const HashOf& hashOf,
                                      const std::vector<std::string>& extraFiles,
                                      const std::function<bool(const std::string&)>& mayDelete) {
  Judge judge(picture.folders, payloads, hashOf);
  // Kept apart because files turn up while entries and programs are still being judged; they are
  // joined in order at the end.
  std::vector<ComputerFinding> entries, programs, files;
  std::map<std::string, std::size_t> fileAt;  // folded path to its place in `files`
  // `by` names what starts the file and is empty for a file found only by comparing hashes.
  const auto addFile = [&](const WormFile& file, const std::string& by) {
    if (OnRemovableDrive(file.path, picture.folders)) return;  // a stick is a scan's to clean
    // Asks again for the payload's bytes, since a verdict reached through one file says nothing
    // about another.
    if (IsProtected(file.path, picture.folders) && !judge.IsPayload(file.path)) return;
    if (!judge.Hash(file.path)) return;
    const std::string key = FoldedPath(file.path);
    const auto found = fileAt.find(key);
    if (found != fileAt.end()) {
      // A script named by a Run value and also by a running process stays one row with two
      // "Started by" lines. Once any of them ran it as a program, the mark stays.
      ComputerFinding& known = files[found->second];
      if (!by.empty()) known.details += "Started by: " + by + "\n";
      known.ranAsProgram = known.ranAsProgram || file.ranAsProgram;
      return;
    }
    ComputerFinding finding;
    finding.kind = FindingKind::kFile;
    finding.shown = file.path;
    finding.file = file.path;
    finding.ranAsProgram = file.ranAsProgram;
    finding.why = "the file " + file.why;
    finding.details = "File: " + file.path + "\nWhy: " + file.why + "\n";
    if (!by.empty()) finding.details += "Started by: " + by + "\n";
    finding.adminOnly = !mayDelete(file.path);
    if (finding.adminOnly) finding.details += kAdminOnly;
    // The size before the push is the index the new finding gets, so this line must come first.
    fileAt[key] = files.size();
    files.push_back(std::move(finding));
  };

  for (std::size_t i = 0; i < picture.entries.size(); ++i) {
    const StartupEntry& entry = picture.entries[i];
    // An entry may start several commands, as a task with two actions does; their verdicts are
    // merged into one finding.
    RunVerdict all;
    for (const SplitCommand& run : entry.runs) {
      RunVerdict verdict = judge.Run(run);
      if (!verdict.worm) continue;
      all.worm = true;
      if (all.why.empty()) all.why = verdict.why;
      all.evidence += verdict.evidence;
      for (WormFile& file : verdict.files) all.files.push_back(std::move(file));
    }
    if (!all.worm) continue;
    ComputerFinding finding;
    finding.kind = FindingKind::kEntry;
    finding.index = i;
    finding.shown = EntryShown(entry);
    finding.why = all.why;
    finding.details = EntryPlaceText(entry) + "Command: " + entry.command + "\n" + all.evidence;
    // Decided for the entry alone: its files ask `mayDelete` themselves, so one may be removable
    // while the other is not.
    finding.adminOnly = !entry.mayChange;
    if (finding.adminOnly) finding.details += kAdminOnly;
    for (const WormFile& file : all.files) {
      // Recorded before addFile filters, so this list can name files that get no row of their own,
      // such as one on a stick.
      finding.files.push_back(FoldedPath(file.path));
      // A script in a Startup folder is the entry itself: removing the entry deletes it.
      if (!entry.file.empty() && FoldedPath(entry.file) == FoldedPath(file.path)) continue;
      addFile(file, finding.shown);
    }
    entries.push_back(std::move(finding));
  }
  for (std::size_t i = 0; i < picture.processes.size(); ++i) {
    const Process& process = picture.processes[i];
    if (process.run.program.empty()) continue;
    RunVerdict verdict = judge.Run(process.run);
    if (!verdict.worm) continue;
    ComputerFinding finding;
    finding.kind = FindingKind::kProgram;
    finding.index = i;
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string name =
        process.run.program.substr(process.run.program.find_last_of("\\/") + 1);
    finding.shown = name + " (process " + std::to_string(process.running.id) + ")";
    finding.why = verdict.why;
    finding.details = "Program: " + process.run.program + ", process " +
                      std::to_string(process.running.id) +
                      "\nCommand line: " + process.running.commandLine + "\n" + verdict.evidence;
    finding.adminOnly = !process.running.mayEnd;
    if (finding.adminOnly) finding.details += kAdminOnly;
    for (const WormFile& file : verdict.files) {
      finding.files.push_back(FoldedPath(file.path));
      addFile(file, "the running " + finding.shown);
    }
    programs.push_back(std::move(finding));
  }
  // Runs last, so a file already listed through an entry or program keeps its row and reason, and
  // the empty `by` adds no line.
  for (const std::string& path : extraFiles) {
    if (judge.IsPayload(path)) addFile({path, false, kPayloadWhy}, "");
  }
  // Joining the lists leaves `index` valid, as it points into the picture and not into this list.
  std::vector<ComputerFinding> all = std::move(entries);
  for (ComputerFinding& f : programs) all.push_back(std::move(f));
  for (ComputerFinding& f : files) all.push_back(std::move(f));
  return all;
}

}  // namespace dw::computer
