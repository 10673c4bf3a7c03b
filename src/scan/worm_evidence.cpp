#include "scan/worm_evidence.h"

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/attributes.h"
#include "scan/blank_names.h"
#include "scan/command_line_launches.h"
#include "scan/command_line_names.h"
#include "scan/document_magic.h"
#include "scan/escaped_text.h"
#include "scan/file_name_kinds.h"
#include "scan/name_folding.h"
#include "scan/script_text.h"
#include "scan/shortcut_details.h"
#include "scan/system_made_names.h"
#include "scan/threat_rules.h"

namespace dw::scan {

namespace {

namespace attr = platform::attr;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// The arguments are the worm's to write: the paths inside folders and the other spellings they
// make the scan look up on the drive stay few, however many they name.
constexpr std::size_t kMostLookupsPerShortcut = 16;
// Lines of a shortcut's details that list what it names.
constexpr std::size_t kMostNamesShown = 8;
// A folder holding more files than this is not judged file by file: it is not taken whole.
constexpr std::size_t kMostFilesJudged = 1000;
// Copies of a worm's program are compared whole up to this size.
constexpr std::size_t kMostCompared = 64u << 20;

// Root names folded once, each found in constant time. Made on the first question: the rules ask
// only about shortcuts, program files and blank folders, which most roots, however long, lack.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<RootEntry>& entries) : entries_(entries) {}

  std::string_view Folded(std::size_t i) const {
    Build();
    return names_[i];
  }

  std::size_t FindFolded(std::string_view folded) const {
    Build();
    const auto it = index_.find(folded);
    return it == index_.end() ? kNone : it->second;
  }

  std::size_t Find(std::string_view name) const {
    scratch_.clear();
    AppendFolded(scratch_, name);
    return FindFolded(scratch_);
  }

 private:
  void Build() const {
    if (built_) return;
    built_ = true;
    std::size_t total = 0;
    for (const RootEntry& e : entries_) total += e.name.size();
    folded_.reserve(total);  // the views below stay valid: no reallocation
    for (const RootEntry& e : entries_) AppendFolded(folded_, e.name);
    names_.reserve(entries_.size());
    index_.reserve(entries_.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const std::string_view name = std::string_view(folded_).substr(at, entries_[i].name.size());
      at += name.size();
      names_.push_back(name);
      index_.try_emplace(name, i);  // a drive that tells case apart: the first spelling
    }
  }

  const std::vector<RootEntry>& entries_;
  mutable bool built_ = false;
  mutable std::string folded_;
  mutable std::vector<std::string_view> names_;
  mutable std::unordered_map<std::string_view, std::size_t> index_;
  mutable std::string scratch_;
};

// What an entry a worm shortcut names turned out to be.
enum class Role { kPayload, kOwners, kOtherShortcut };

// An entry of the drive a shortcut names: a root entry, or a file inside a root folder.
struct Named {
  std::size_t entry = 0;           // the root entry, or the root folder the file lies in
  std::vector<std::string> below;  // stored names below the root folder; empty for the entry
  LaunchKind kind = LaunchKind::kRun;
  Role role = Role::kOwners;
};

struct Candidate {
  std::size_t entry = 0;
  std::vector<Named> named;  // in the order the shortcut names them
  std::size_t twin = kNone;
  bool worm = false;
  std::string evidence;  // why it is a worm's, for its details
};

int Rank(std::optional<FindingKind> kind) {
  if (!kind) return 0;
  switch (*kind) {
    case FindingKind::kBlankFolder:
      return 5;
    case FindingKind::kHiddenTwin:
      return 4;
    case FindingKind::kOpenedByWorm:
      return 3;
    case FindingKind::kHiddenDocument:
      return 2;
    case FindingKind::kHiddenSystemFolder:
      return 1;
    default:
      return 0;
  }
}

struct EntryState {
  bool wormShortcut = false;
  bool payload = false;  // the root entry goes whole
  bool clone = false;    // a copy of the worm's program named after a hidden entry
  bool twin = false;     // a worm shortcut or program copy stands in for it
  bool opened = false;   // a worm shortcut opens it for the owner
  std::optional<FindingKind> reveal;
  std::size_t firstStarter = kNone;  // payloads: the first worm shortcut that starts it
  std::size_t starters = 0;
  std::string inside;           // payload folders: the first path in it that is started
  std::size_t related = kNone;  // twins and opened entries: the worm shortcut or copy
  std::string holds;            // folders keeping the worm's file among the owner's
  bool judged = false;          // the head was read
  const char* documentKind = nullptr;
  bool program = false;  // a program or script by its content
  std::string head;
};

std::string Joined(const std::string& first, const std::vector<std::string>& below) {
  std::string path = first;
  for (const std::string& part : below) path += "\\" + part;
  return path;
}

// Windows drops the dots and blanks that end a name: "x.vbs." opens "x.vbs".
std::string_view WithoutTrailingDots(std::string_view part) {
  while (!part.empty() && (part.back() == '.' || part.back() == ' ') && part != "." &&
         part != "..") {
    part.remove_suffix(1);
  }
  return part;
}

// "%cd%\x.vbs" names a file in the folder the shortcut starts in: its own drive's root.
std::string_view WithoutCurrentFolder(std::string_view name) {
  for (const std::string_view prefix : {std::string_view("%cd%"), std::string_view("%~dp0")}) {
    if (StartsWithIgnoringCase(name, prefix)) {
      name.remove_prefix(prefix.size());
      while (!name.empty() && (name.front() == '\\' || name.front() == '/')) name.remove_prefix(1);
    }
  }
  return name;
}

bool ProgramByContent(std::string_view head, std::string_view name) {
  if (LooksLikeProgram(head)) return true;
  return LooksLikeScript(head) && !HasDataExtension(name) && DocumentKind(head) == nullptr;
}

bool IsCloneExtension(std::string_view name) {
  for (const std::string_view ext : {".exe", ".scr", ".com", ".pif"}) {
    if (EndsWithIgnoringCase(name, ext)) return true;
  }
  return false;
}

class WormSearch {
 public:
  explicit WormSearch(const RootSurvey& survey)
      : survey_(survey),
        entries_(survey.entries),
        index_(survey.entries),
        state_(survey.entries.size()) {}

  WormEvidence Run() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const RootEntry& e = entries_[i];
      if (!e.isFolder && e.shortcut && e.shortcut->readable) Examine(i);
    }
    for (Candidate& c : candidates_) Classify(c);
    FindClones();
    Decide();
    for (Candidate& c : candidates_) {
      if (c.worm) Mark(c);
    }
    JudgeFolders();
    const bool worm = wormFound_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const RootEntry& e = entries_[i];
      if (e.isFolder) {
        if (IsBlankLookingName(e.name)) Offer(i, FindingKind::kBlankFolder);
        if (worm) Offer(i, FindingKind::kHiddenSystemFolder);
      } else if (HiddenDocument(i)) {
        Offer(i, FindingKind::kHiddenDocument);
      } else if (worm && HiddenOnWormDrive(i)) {
        Offer(i, FindingKind::kHiddenSystemFolder);
      }
    }
    return WormEvidence(Findings());
  }

 private:
  static bool Has(const RootEntry& e, std::uint32_t bits) {
    return e.attributes && (*e.attributes & bits) != 0;
  }
  static bool HiddenOrSystem(const RootEntry& e) { return Has(e, attr::kHidden | attr::kSystem); }

  // ---- Reading the shortcuts ----

  // A shortcut names entries of this drive through the program it runs (an interpreter's or
  // script host's command line) or as its own target.
  void Examine(std::size_t i) {
    const Shortcut& shortcut = *entries_[i].shortcut;
    const std::string* targets[] = {&shortcut.linkInfoPath, &shortcut.idListPath,
                                    &shortcut.environmentTarget, &shortcut.relativePath};
    Candidate c;
    c.entry = i;
    lookups_ = 0;
    seen_.clear();
    for (const std::string* target : targets) {
      if (target->empty()) continue;
      if (!IsLaunchingProgram(*target) && ProgramName(*target) != "explorer") continue;
      for (const Launch& launch : LaunchesOf(*target, shortcut.arguments)) {
        AddNamed(c, launch.name, launch.kind);
      }
      break;  // the targets name the same program
    }
    for (const std::string* target : targets) {
      if (!target->empty() && !IsLaunchingProgram(*target) && ProgramName(*target) != "explorer") {
        AddNamed(c, *target, LaunchKind::kRun);
      }
    }
    if (c.named.empty()) return;
    candidates_.push_back(std::move(c));
  }

  // The root entry a name reaches: as listed, or through another spelling the drive accepts.
  std::size_t RootEntryNamed(std::string_view part) {
    const std::size_t found = index_.Find(part);
    if (found != kNone || !survey_.storedName || lookups_ >= kMostLookupsPerShortcut) return found;
    std::string key;
    AppendFolded(key, part);
    const auto known = spellings_.find(key);
    if (known != spellings_.end()) return known->second;
    ++lookups_;
    std::size_t entry = kNone;
    if (const std::optional<std::string> stored = survey_.storedName(std::string(part))) {
      entry = index_.Find(*stored);
    }
    spellings_.emplace(std::move(key), entry);
    return entry;
  }

  void AddNamed(Candidate& c, std::string_view text, LaunchKind kind) {
    const std::vector<std::string_view> raw = PartsBelowRoot(WithoutCurrentFolder(text));
    if (raw.empty()) return;
    std::vector<std::string> parts;
    for (const std::string_view part : raw) {
      const std::string_view trimmed = WithoutTrailingDots(part);
      if (trimmed.empty()) return;
      parts.emplace_back(trimmed);
    }
    const std::size_t root = RootEntryNamed(parts[0]);
    if (root == kNone || root == c.entry) return;
    Named named;
    named.entry = root;
    named.kind = kind;
    if (parts.size() > 1) {
      if (!entries_[root].isFolder) return;
      parts[0] = entries_[root].name;
      std::optional<std::vector<std::string>> stored = Resolve(parts);
      if (!stored) return;
      named.below.assign(stored->begin() + 1, stored->end());
    }
    std::string key = Joined(std::to_string(root), named.below);
    if (!seen_.insert(std::move(key)).second) return;  // named before by this shortcut
    c.named.push_back(std::move(named));
  }

  std::optional<std::vector<std::string>> Resolve(const std::vector<std::string>& parts) {
    if (!survey_.resolve) return std::nullopt;
    std::string key;
    for (const std::string& part : parts) {
      AppendFolded(key, part);
      key += '\\';
    }
    const auto known = resolved_.find(key);
    if (known != resolved_.end()) return known->second;
    if (lookups_ >= kMostLookupsPerShortcut) return std::nullopt;
    ++lookups_;
    std::optional<std::vector<std::string>> stored = survey_.resolve(parts);
    resolved_.emplace(std::move(key), stored);
    return stored;
  }

  // ---- Payload or the owner's ----

  void Judge(std::size_t i) {
    EntryState& state = state_[i];
    if (state.judged) return;
    state.judged = true;
    try {
      state.head = survey_.readHead({entries_[i].name}, kScriptHeadBytes);
    } catch (const std::exception&) {
      state.head.clear();  // unread, so of no known kind: nothing speaks for the worm
    }
    state.documentKind = DocumentKind(state.head);
    state.program = ProgramByContent(state.head, entries_[i].name);
  }

  bool InsideIsProgram(const Named& n) {
    std::vector<std::string> parts{entries_[n.entry].name};
    parts.insert(parts.end(), n.below.begin(), n.below.end());
    const std::string head = survey_.readHead(parts, kScriptHeadBytes);
    return ProgramByContent(head, n.below.back());
  }

  // What the shortcut runs (cmd's command, a script host's script, rundll32's library, msiexec's
  // package) is its payload, whatever its name or content. What "start" hands on, and what it
  // opens, is the owner's unless its content is a program or a script: a file of an unknown
  // kind is the owner's, and a name never makes a payload. Folders are opened, never run.
  void Classify(Candidate& c) {
    for (Named& n : c.named) {
      const RootEntry& e = entries_[n.entry];
      if (n.below.empty() && !e.isFolder && IsShortcutName(e.name) && e.shortcut) {
        n.role = Role::kOtherShortcut;
        continue;
      }
      if (n.below.empty() && e.isFolder) {
        n.role = Role::kOwners;
        continue;
      }
      bool payload = n.kind == LaunchKind::kRun;
      if (!payload && n.below.empty()) {
        Judge(n.entry);
        payload = state_[n.entry].program;
      } else if (!payload) {
        payload = InsideIsProgram(n);
      }
      n.role = payload ? Role::kPayload : Role::kOwners;
    }
  }

  // A shortcut is a worm's only when worms' marks are on what it names: worms hide what they
  // start and what they stand in for. Evidence: a named entry, or the folder it lies in, is
  // hidden, system or blank-named; the entry it stands in for is hidden or system; or it
  // starts what another worm rule found.
  void Decide() {
    for (Candidate& c : candidates_) {
      for (const Named& n : c.named) {
        const RootEntry& e = entries_[n.entry];
        // What it runs or starts, the owner's or not: worms hide what they start.
        if (n.role == Role::kOtherShortcut) continue;
        if (n.role != Role::kPayload && n.kind == LaunchKind::kOpen) continue;
        if (HiddenOrSystem(e) || (e.isFolder && IsBlankLookingName(e.name))) {
          c.worm = true;
          const std::string what = n.below.empty() ? "a hidden entry" : "a file in a hidden folder";
          c.evidence = "Evidence: starts " + what +
                       " of this drive: " + EscapedText(Joined(e.name, n.below)) + "\n";
          break;
        }
      }
      if (c.worm) continue;
      const std::size_t twin = TwinOf(c.entry);
      if (twin != kNone && HiddenOrSystem(entries_[twin])) {
        c.worm = true;
        c.evidence = "Evidence: stands in for a hidden entry: " + Name(twin) + "\n";
      }
    }
    // Starting what another worm shortcut starts, or a copy of the worm's program.
    for (bool changed = true; changed;) {
      changed = false;
      std::unordered_set<std::string> found;
      for (const Candidate& c : candidates_) {
        if (!c.worm) continue;
        for (const Named& n : c.named) {
          if (n.role == Role::kPayload) found.insert(Joined(std::to_string(n.entry), n.below));
        }
      }
      for (Candidate& c : candidates_) {
        if (c.worm) continue;
        for (const Named& n : c.named) {
          if (n.role != Role::kPayload) continue;
          const bool clone = n.below.empty() && state_[n.entry].clone;
          if (clone || found.count(Joined(std::to_string(n.entry), n.below)) != 0) {
            c.worm = changed = true;
            c.evidence = "Evidence: starts what the worm left: " +
                         EscapedText(Joined(entries_[n.entry].name, n.below)) + "\n";
            break;
          }
        }
      }
    }
  }

  std::size_t TwinOf(std::size_t shortcut) const {
    const std::string_view name = index_.Folded(shortcut);
    if (!IsShortcutName(name)) return kNone;
    const std::size_t twin = index_.FindFolded(name.substr(0, name.size() - 4));
    return twin == shortcut ? kNone : twin;
  }

  void Mark(Candidate& c) {
    wormFound_ = true;
    state_[c.entry].wormShortcut = true;
    for (Named& n : c.named) {
      if (n.role == Role::kOtherShortcut) continue;
      if (n.role == Role::kOwners) {
        if (n.below.empty()) Opened(n.entry, c.entry);
        continue;
      }
      if (n.below.empty()) {
        Judge(n.entry);  // for what its details say of its content
        Started(n.entry, c.entry, {});
      } else {
        auto& inside = insideStarted_[n.entry];
        if (inside.count(n.below) == 0) insideOrder_.push_back({n.entry, n.below});
        inside[n.below].push_back(c.entry);
      }
    }
    c.twin = TwinOf(c.entry);
    if (c.twin != kNone && !state_[c.twin].payload) {
      EntryState& state = state_[c.twin];
      state.twin = true;
      if (state.related == kNone) state.related = c.entry;
      Offer(c.twin, FindingKind::kHiddenTwin);
    }
  }

  void Started(std::size_t entry, std::size_t shortcut, const std::string& inside) {
    EntryState& state = state_[entry];
    state.payload = true;
    if (state.firstStarter == kNone) {
      state.firstStarter = shortcut;
      state.inside = inside;
    }
    ++state.starters;
  }

  void Opened(std::size_t entry, std::size_t shortcut) {
    EntryState& state = state_[entry];
    state.opened = true;
    if (state.related == kNone) state.related = shortcut;
    Offer(entry, FindingKind::kOpenedByWorm);
  }

  // A root folder holding what a worm shortcut starts goes whole only when all it holds is the
  // worm's: what worm shortcuts start, programs and scripts by their content, what Windows
  // makes (desktop.ini), and files of no owner's kind beside a started program. Otherwise the
  // worm's files in it are offered one by one and the folder is the owner's, shown again.
  void JudgeFolders() {
    for (auto& [folder, started] : insideStarted_) {
      const RootEntry& e = entries_[folder];
      EntryState& state = state_[folder];
      const bool owners = state.twin || state.opened || IsBlankLookingName(e.name) ||
                          !HiddenOrSystem(e) || state.payload;
      if (!owners && WhollyTheWorms(e.name, started)) {
        for (const auto& [below, shortcuts] : started) {
          for (const std::size_t shortcut : shortcuts) {
            Started(folder, shortcut, Joined(e.name, below));
          }
        }
        continue;
      }
      keptInside_.insert(folder);
      if (!state.twin && !state.opened && HiddenOrSystem(e) && !state.payload) {
        state.holds = Joined(e.name, started.begin()->first);
        if (state.related == kNone) state.related = started.begin()->second.front();
        Offer(folder, FindingKind::kHiddenSystemFolder);
      }
    }
  }

  bool WhollyTheWorms(const std::string& folder,
                      const std::map<std::vector<std::string>, std::vector<std::size_t>>& started) {
    if (!survey_.folderFiles) return false;
    const std::optional<std::vector<InsideFile>> files =
        survey_.folderFiles(folder, kMostFilesJudged);
    if (!files) return false;
    std::set<std::vector<std::string>> startedFolded;
    std::set<std::vector<std::string>> startedParents;
    const auto folded = [](const std::vector<std::string>& parts) {
      std::vector<std::string> out;
      for (const std::string& part : parts) {
        out.emplace_back();
        AppendFolded(out.back(), part);
      }
      return out;
    };
    for (const auto& [below, shortcuts] : started) {
      std::vector<std::string> key = folded(below);
      startedFolded.insert(key);
      key.pop_back();
      startedParents.insert(std::move(key));
    }
    for (const InsideFile& file : *files) {
      if (file.parts.empty()) return false;
      std::vector<std::string> key = folded(file.parts);
      if (startedFolded.count(key) != 0) continue;
      const std::string& name = file.parts.back();
      if (ProgramByContent(file.head, name) || IsSystemMadeName(name)) continue;
      key.pop_back();
      const bool besideStarted = startedParents.count(key) != 0;
      if (besideStarted && DocumentKind(file.head) == nullptr && !HasDataExtension(name) &&
          !IsShortcutName(name)) {
        continue;
      }
      return false;
    }
    return true;
  }

  // ---- Copies of the worm's program beside the owner's hidden entries ----

  // A root program named after a hidden root entry ("Photos.exe" beside the hidden "Photos"),
  // a program by its content, is the worm's; so is every root program with the same bytes.
  void FindClones() {
    std::vector<std::size_t> programs;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const RootEntry& e = entries_[i];
      if (!e.isFolder && IsCloneExtension(e.name)) programs.push_back(i);
    }
    if (programs.empty()) return;
    std::vector<std::size_t> clones;
    for (const std::size_t i : programs) {
      const std::string_view name = index_.Folded(i);
      const std::size_t hidden = index_.FindFolded(name.substr(0, name.size() - 4));
      if (hidden == kNone || hidden == i || !HiddenOrSystem(entries_[hidden])) continue;
      if (IsSystemMadeName(entries_[hidden].name)) continue;
      Judge(i);
      if (!LooksLikeProgram(state_[i].head)) continue;
      MakeClone(i, hidden, "A copy of a program named after the hidden entry: " + Name(hidden));
      clones.push_back(i);
    }
    if (clones.empty()) return;
    // The same bytes: compared whole only where the beginnings match.
    std::vector<std::optional<std::string>> wholes;
    for (const std::size_t c : clones) wholes.push_back(Whole(c));
    for (const std::size_t i : programs) {
      if (state_[i].clone) continue;
      Judge(i);
      for (std::size_t k = 0; k < clones.size(); ++k) {
        if (state_[clones[k]].head != state_[i].head) continue;
        const std::optional<std::string> whole = Whole(i);
        if (!whole || !wholes[k] || *whole != *wholes[k]) continue;
        MakeClone(i, kNone, "The same bytes as the worm's copy: " + Name(clones[k]));
        break;
      }
    }
  }

  // A root file's bytes for comparing copies; empty when it cannot be read.
  std::optional<std::string> Whole(std::size_t i) {
    try {
      return survey_.readHead({entries_[i].name}, kMostCompared);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  void MakeClone(std::size_t i, std::size_t hidden, std::string why) {
    wormFound_ = true;
    EntryState& state = state_[i];
    state.clone = true;
    cloneWhy_[i] = std::move(why);
    if (hidden == kNone) return;
    EntryState& twin = state_[hidden];
    twin.twin = true;
    if (twin.related == kNone) twin.related = i;
    Offer(hidden, FindingKind::kHiddenTwin);
  }

  // ---- Hidden entries to show ----

  // A file the attribute rule would delete that is a document rather than a program.
  bool HiddenDocument(std::size_t i) {
    const RootEntry& e = entries_[i];
    const EntryState& state = state_[i];
    if (!e.attributes || !IsSuspiciousAttributeValue(*e.attributes)) return false;
    // Already removed or shown for a stronger reason; or judged by its name alone.
    if (Removed(i) || state.reveal) return false;
    if (HasProgramExtension(e.name) || IsSystemMadeName(e.name)) return false;
    Judge(i);
    return state.documentKind != nullptr;
  }

  // On a drive a worm went through, a file with the worms' attribute values is the owner's
  // unless the rules tie it to the worm or its content is a program or a script.
  bool HiddenOnWormDrive(std::size_t i) {
    const RootEntry& e = entries_[i];
    if (!e.attributes || !IsSuspiciousAttributeValue(*e.attributes)) return false;
    if (Removed(i) || state_[i].reveal || IsSystemMadeName(e.name) || IsShortcutName(e.name)) {
      return false;
    }
    Judge(i);
    return !state_[i].program;
  }

  bool Removed(std::size_t i) const {
    const EntryState& state = state_[i];
    return state.wormShortcut || state.payload || state.clone;
  }

  // Offers the entry to be made visible, unless the system made it or its owner hid it; the
  // strongest reason wins.
  void Offer(std::size_t i, FindingKind kind) {
    const RootEntry& e = entries_[i];
    // A name the system makes is the owner's too when a worm shortcut stands in for it or
    // opens it: a folder of the owner's named "Recycler".
    const bool tied = kind == FindingKind::kHiddenTwin || kind == FindingKind::kOpenedByWorm;
    if (!e.attributes || (IsSystemMadeName(e.name) && !tied)) return;
    const bool hidden = Has(e, attr::kHidden), system = Has(e, attr::kSystem);
    if (!hidden && !system) return;
    if (e.isFolder &&
        (kind == FindingKind::kOpenedByWorm || kind == FindingKind::kHiddenSystemFolder)) {
      // A folder with the hidden bit alone is usually its owner's choice.
      if (!system || (kind == FindingKind::kHiddenSystemFolder && !hidden)) return;
    }
    EntryState& state = state_[i];
    if (Rank(kind) > Rank(state.reveal)) state.reveal = kind;
  }

  // ---- The findings ----

  std::vector<Finding> Findings() {
    std::vector<Finding> findings;
    for (const Candidate& c : candidates_) {
      if (!c.worm) continue;
      findings.push_back(Make(c.entry, FindingKind::kWormShortcut, ShortcutDetails(c)));
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const EntryState& state = state_[i];
      if (state.wormShortcut) continue;
      if (state.payload) {
        findings.push_back(Make(i, FindingKind::kWormPayload, PayloadDetails(i)));
      } else if (state.clone) {
        findings.push_back(
            Make(i, FindingKind::kWormPayload, cloneWhy_[i] + "\n" + ContentLine(i)));
      }
    }
    for (const auto& [folder, below] : insideOrder_) {
      if (keptInside_.count(folder) == 0 || Removed(folder)) continue;
      const std::size_t shortcut = insideStarted_[folder].at(below).front();
      Finding finding =
          Make(folder, FindingKind::kWormPayload,
               "Started by the worm shortcut: " + Name(shortcut) + "\n" + "Lies in your folder " +
                   Name(folder) + ", which stays; only this file goes\n");
      finding.below = below;
      finding.isFolder = false;
      findings.push_back(std::move(finding));
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const EntryState& state = state_[i];
      if (!state.reveal || Removed(i)) continue;
      Finding finding = Make(i, *state.reveal, RevealDetails(i));
      if (finding.kind == FindingKind::kBlankFolder) {
        finding.newName = RecoveredFolderName([&](const std::string& name) {
          std::string folded;
          AppendFolded(folded, name);
          return index_.FindFolded(folded) != kNone || proposed_.count(folded) != 0;
        });
        std::string folded;
        AppendFolded(folded, finding.newName);
        proposed_.insert(std::move(folded));
        finding.details += "New name: " + finding.newName + "\n";
      }
      findings.push_back(std::move(finding));
    }
    return findings;
  }

  Finding Make(std::size_t i, FindingKind kind, std::string details) const {
    return Finding{kind, entries_[i].name, {}, entries_[i].isFolder, {}, std::move(details)};
  }

  std::string Name(std::size_t i) const { return EscapedText(entries_[i].name); }

  std::string ContentLine(std::size_t i) const {
    return state_[i].program ? "Content: begins like a program or script\n" : "";
  }

  std::string ShortcutDetails(const Candidate& c) const {
    std::string text = DescribeShortcut(*entries_[c.entry].shortcut);
    std::size_t shown = 0;
    for (const Named& n : c.named) {
      if (++shown > kMostNamesShown) {
        text += "... and " + std::to_string(c.named.size() - kMostNamesShown) +
                " more entries of this drive\n";
        break;
      }
      const std::string path = EscapedText(Joined(entries_[n.entry].name, n.below));
      switch (n.role) {
        case Role::kPayload:
          text += "Starts on this drive: " + path + "\n";
          break;
        case Role::kOwners:
          text += "Opens on this drive: " + path + "\n";
          break;
        case Role::kOtherShortcut:
          text += "Starts on this drive: " + path + " (another worm shortcut)\n";
          break;
      }
    }
    if (c.twin != kNone) text += "Stands in for: " + Name(c.twin) + "\n";
    const std::string_view name = entries_[c.entry].name;
    if (!survey_.label.empty() && IsShortcutName(name) &&
        SameNameIgnoringCase(name.substr(0, name.size() - 4), survey_.label)) {
      text += "Named after the drive: " + EscapedText(survey_.label) + "\n";
    }
    text += c.evidence;
    return text;
  }

  std::string PayloadDetails(std::size_t i) const {
    const EntryState& state = state_[i];
    std::string text = "Started by the worm shortcut: " + Name(state.firstStarter);
    if (state.starters > 1) {
      text += " and " + std::to_string(state.starters - 1) +
              (state.starters == 2 ? " other" : " others");
    }
    text += "\n";
    if (!state.inside.empty()) {
      text += "Holds what it starts: " + EscapedText(state.inside) + "\n";
      text += "Holds nothing of yours: only the worm's programs, scripts and their data\n";
    }
    if (state.program) text += "Content: begins like a program or script\n";
    return text;
  }

  std::string RevealDetails(std::size_t i) const {
    const EntryState& state = state_[i];
    std::string text;
    switch (*state.reveal) {
      case FindingKind::kBlankFolder:
        text = "Name: " + BlankNameText(entries_[i].name) + " (shows as blank)\n";
        break;
      case FindingKind::kHiddenTwin:
        text = (state_[state.related].clone ? "Hidden behind the worm's copy: "
                                            : "Hidden behind the worm shortcut: ") +
               Name(state.related) + "\n";
        break;
      case FindingKind::kOpenedByWorm:
        text = "Opened by the worm shortcut: " + Name(state.related) + "\n";
        break;
      case FindingKind::kHiddenSystemFolder:
        if (!state.holds.empty()) {
          text = "Holds the worm's " + EscapedText(state.holds) +
                 " among your files; that file is offered on its own\n";
        } else if (entries_[i].isFolder) {
          text = "Hidden and system, on a drive where a worm was found\n";
        } else {
          text = "Hidden with a worm's attribute value, on a drive where a worm was found\n";
        }
        break;
      default:
        break;
    }
    if (state.documentKind != nullptr) {
      text += std::string("Content: begins like a ") + state.documentKind + "\n";
    }
    return text;
  }

  const RootSurvey& survey_;
  const std::vector<RootEntry>& entries_;
  NameIndex index_;
  std::vector<EntryState> state_;
  std::vector<Candidate> candidates_;  // in listing order
  bool wormFound_ = false;
  std::unordered_set<std::string> seen_;  // what the current shortcut named
  std::size_t lookups_ = 0;
  std::unordered_map<std::string, std::optional<std::vector<std::string>>> resolved_;
  std::unordered_map<std::string, std::size_t> spellings_;
  // Root folders and the files in them worm shortcuts start, with the first starter.
  std::map<std::size_t, std::map<std::vector<std::string>, std::vector<std::size_t>>>
      insideStarted_;
  std::vector<std::pair<std::size_t, std::vector<std::string>>> insideOrder_;
  std::unordered_set<std::size_t> keptInside_;  // folders that stay, their worm files offered
  std::unordered_map<std::size_t, std::string> cloneWhy_;
  std::unordered_set<std::string> proposed_;  // new names given out, folded
};

}  // namespace

std::string FindingPath(const Finding& finding) {
  return Joined(finding.name, finding.below);
}

bool IsRemoval(FindingKind kind) {
  return kind == FindingKind::kWormShortcut || kind == FindingKind::kWormPayload;
}

WormEvidence::WormEvidence(std::vector<Finding> findings) : findings_(std::move(findings)) {
  byName_.reserve(findings_.size());
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    const Finding& f = findings_[i];
    if (f.below.empty()) byName_.try_emplace(f.name, i);
    wormFound_ |= f.kind == FindingKind::kWormShortcut ||
                  (f.kind == FindingKind::kWormPayload && f.below.empty());
    if (!f.below.empty()) ownersFolders_.insert(f.name);
  }
}

const Finding* WormEvidence::FindingFor(const std::string& name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &findings_[it->second];
}

bool WormEvidence::RevealInsteadOfDelete(const std::string& name) const {
  const Finding* finding = FindingFor(name);
  return finding != nullptr && !IsRemoval(finding->kind);
}

bool WormEvidence::OwnersFolder(const std::string& name) const {
  if (ownersFolders_.count(name) != 0) return true;
  const Finding* finding = FindingFor(name);
  return finding != nullptr && finding->isFolder &&
         (finding->kind == FindingKind::kHiddenTwin || finding->kind == FindingKind::kOpenedByWorm);
}

WormEvidence FindWormEvidence(const RootSurvey& survey) {
  return WormSearch(survey).Run();
}

}  // namespace dw::scan
