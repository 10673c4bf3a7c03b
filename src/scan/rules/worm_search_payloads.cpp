/*
 * Decides which shortcuts belong to a worm and what follows for the entries they name. Classify
 * gives each named entry a role from how it is launched and what its content looks like. Decide
 * weighs those roles as evidence, and Spread carries the verdict to shortcuts that share a
 * payload, a missing file or a target with a known worm shortcut. Mark writes a worm shortcut's
 * effects into the shared entry state, and JudgeFolders then settles whether folders holding
 * started files go whole. The steps depend on that order, since each reads what the one before has
 * set.
 */
#include "scan/rules/worm_search.h"

#include <exception>
#include <set>

#include "scan/readers/blank_names.h"
#include "scan/readers/document_magic.h"
#include "scan/readers/file_name_kinds.h"
#include "scan/readers/name_folding.h"
#include "scan/readers/program_content.h"
#include "scan/readers/script_text.h"
#include "scan/readers/system_made_names.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan::worm_search {

namespace {}  // namespace

// The flag is set before the read, so an entry that cannot be read is not tried again. Callers may
// call this freely; the first call does the work.
void WormSearch::Judge(std::size_t i) {
  EntryState& state = state_[i];
  if (state.judged) return;
  state.judged = true;
  try {
    texts_[i].head = survey_.readHead({entries_[i].name}, kScriptHeadBytes);
  } catch (const std::exception&) {
    texts_[i].head.clear();  // unread, so of no known kind: nothing speaks for the worm
  }
  const std::string& head = texts_[i].head;
  state.documentKind = DocumentKind(head);
  state.program = ProgramByContent(head, entries_[i].name);
}

// Needs a path below the root entry, because the last part of it supplies the file name.
bool WormSearch::InsideIsProgram(const Named& n) {
  std::vector<std::string> parts{entries_[n.entry].name};
  parts.insert(parts.end(), n.below.begin(), n.below.end());
  return ProgramByContent(InsideHead(parts), n.below.back());
}

void WormSearch::Classify(Candidate& c) {
  // Must precede the loop, which compares each name with the twin.
  c.twin = TwinOf(c.entry);
  for (Named& n : c.named) {
    const RootEntry& e = entries_[n.entry];
    // A shortcut started by a shortcut gets its verdict as a candidate of its own, not as a
    // payload.
    if (n.below.empty() && !e.isFolder && IsShortcutName(e.name) && e.shortcut) {
      n.role = Role::kOtherShortcut;
      continue;
    }
    // Folders are opened, never run; Windows opens a shortcut's own target as its owner asked;
    // and the entry a shortcut stands in for is what its owner meant to open, whatever it is.
    if ((n.below.empty() && (e.isFolder || n.entry == c.twin)) || n.direct) {
      n.role = Role::kOwners;
      continue;
    }
    // What a line runs outright is payload without a look at its content. Anything else must begin
    // like a program or script, so a document handed to "start" stays the owner's.
    bool payload = n.kind == LaunchKind::kRun;
    if (!payload && n.below.empty()) {
      Judge(n.entry);
      payload = state_[n.entry].program;
    } else if (!payload) {
      payload = InsideIsProgram(n);
    }
    n.role = payload ? Role::kPayload : Role::kOwners;
  }
  // A line that starts code, then one more entry in plain sight, opens that entry for the owner:
  // the file they clicked for, whatever it holds. Worms hide what they start.
  if (c.named.empty()) return;
  Named& last = c.named.back();
  // An entry that is run outright stays a payload even when it comes last.
  if (last.kind == LaunchKind::kRun || last.role == Role::kOtherShortcut) return;
  if (HiddenOrSystem(entries_[last.entry])) return;
  // The missing code came before the last entry if fewer entries precede it than there are in
  // total: 0 before it out of 1 counts, 2 out of 2 does not.
  bool codeBefore = !c.runsMissing.empty() && c.namedBeforeMissing < c.named.size();
  // The last entry is left out, as it cannot be its own preceding code.
  for (std::size_t k = 0; k + 1 < c.named.size() && !codeBefore; ++k) {
    codeBefore = RunsCode(c, c.named[k]);
  }
  if (codeBefore) last.role = Role::kOwners;
}

// Tells whether this shortcut makes the named entry execute, as opposed to opening it. It reads
// the roles, so Classify must have set those of the entries asked about.
bool WormSearch::RunsCode(const Candidate& c, const Named& n) const {
  if (!c.launches || n.direct || n.role == Role::kOtherShortcut) return false;
  if (n.below.empty() && (entries_[n.entry].isFolder || n.entry == c.twin)) return false;
  if (n.role == Role::kPayload) return true;
  // Windows runs what "start" is handed by its extension, whatever its first bytes say.
  const std::string& name = n.below.empty() ? entries_[n.entry].name : n.below.back();
  return n.kind == LaunchKind::kStart && HasProgramExtension(name) && !IsShortcutName(name);
}

// Starting something hidden is enough by itself. Failing that, a shortcut must run code, present
// or missing, and also show one of the weaker signs: the code was in a hidden folder, a hidden
// twin, an entry opened afterwards, or the drive's name. The first sign that fits supplies the
// evidence text.
void WormSearch::Decide() {
  for (Candidate& c : candidates_) {
    if (!c.launches) continue;  // only a program that runs what it is given starts a worm
    bool runs = !c.runsMissing.empty();
    bool opensTwin = false;
    bool opensAfterMissing = false;  // an entry of the drive, opened after what is missing
    for (std::size_t k = 0; k < c.named.size(); ++k) {
      const Named& n = c.named[k];
      const RootEntry& e = entries_[n.entry];
      if (n.below.empty() && n.entry == c.twin) opensTwin = true;
      // Entries from index namedBeforeMissing on come after the missing code: with 1, entry 0 was
      // opened before it and entry 1 after.
      if (!c.runsMissing.empty() && k >= c.namedBeforeMissing && n.role == Role::kOwners) {
        opensAfterMissing = true;
      }
      if (!RunsCode(c, n)) continue;
      runs = true;
      // Worms hide what they start.
      if (HiddenOrSystem(e) || (e.isFolder && IsBlankLookingName(e.name))) {
        c.worm = true;
        const std::string what = n.below.empty() ? "a hidden entry" : "a file in a hidden folder";
        c.evidence = "Evidence: starts " + what +
                     " of this drive: " + EscapedText(Joined(e.name, n.below)) + "\n";
        // One hidden start settles the verdict; the flags the rest of the loop would set are not
        // needed then.
        break;
      }
    }
    // A shortcut that starts no code is left alone, whatever its name or twin.
    if (c.worm || !runs) continue;
    const std::string started = !c.runsMissing.empty()
                                    ? EscapedText(c.runsMissing) + " (no longer on this drive)"
                                    : "a program or script of this drive";
    if (c.missingIn != kNone && HiddenOrSystem(entries_[c.missingIn])) {
      c.worm = true;
      c.evidence = "Evidence: starts " + started +
                   " in a hidden folder of this drive: " + Name(c.missingIn) + "\n";
    } else if (c.twin != kNone && HiddenOrSystem(entries_[c.twin])) {
      c.worm = true;
      c.evidence = "Evidence: starts " + started +
                   " and stands in for a hidden entry: " + Name(c.twin) + "\n";
    } else if (opensTwin || opensAfterMissing) {
      // The worm's pattern whether or not anything is hidden: its code first, then the file
      // the owner clicked for.
      c.worm = true;
      c.evidence = "Evidence: starts " + started + ", then opens " +
                   (opensTwin ? "the entry it is named after: " + Name(c.twin)
                              : std::string("an entry of this drive")) +
                   "\n";
    } else if (NamedAfterDrive(c.entry)) {
      c.worm = true;
      c.evidence = "Evidence: starts " + started + " and is named after the drive\n";
    }
  }
  // Runs after the loop so that it begins with every shortcut found on its own evidence.
  Spread();
}

// Shortcuts not yet known as worms wait under keys for what they start or stand in for. Worm
// shortcuts go into a work list, and each one wakes those waiting under its payloads and missing
// files. If A and B start the same file and B also starts another with C, a verdict on A reaches B
// and then C.
void WormSearch::Spread() {
  std::unordered_map<std::string, std::vector<std::size_t>> waiting;  // payload: shortcuts
  std::vector<std::size_t> spread;
  for (std::size_t k = 0; k < candidates_.size(); ++k) {
    Candidate& c = candidates_[k];
    if (c.worm) {
      spread.push_back(k);
      continue;
    }
    for (const Named& n : c.named) {
      if (n.role != Role::kPayload || !RunsCode(c, n)) continue;
      // Clone flags come from FindClones, so this match works just for copies it has already
      // marked.
      if (n.below.empty() && state_[n.entry].clone) {
        c.worm = true;
        c.evidence = "Evidence: starts a copy of the worm's program: " + Name(n.entry) + "\n";
        spread.push_back(k);
        break;
      }
      // The key uses the entry's index with the path below it, so files of the same name in two
      // root folders stay apart.
      waiting[Joined(std::to_string(n.entry), n.below)].push_back(k);
    }
    // Starting the same missing file as a worm shortcut.
    for (const std::string& key : c.missingKeys) waiting["missing:" + key].push_back(k);
    // A shortcut named after what the worm starts is the worm's decoy: it saves nothing.
    if (!c.worm && c.launches && c.twin != kNone) waiting[std::to_string(c.twin)].push_back(k);
  }
  const auto wake = [&](const std::string& key, const std::string& what) {
    const auto it = waiting.find(key);
    if (it == waiting.end()) return;
    for (const std::size_t k : it->second) {
      Candidate& c = candidates_[k];
      // A shortcut can wait under several keys; this check puts it in the work list once.
      if (c.worm) continue;
      c.worm = true;
      c.evidence = "Evidence: starts what the worm left: " + EscapedText(what) + "\n";
      spread.push_back(k);
    }
    // The whole group has been woken, so a second wake for this key has nothing left to do.
    waiting.erase(it);
  };
  // Counts by index because wake appends to the list during the loop, which could invalidate
  // iterators.
  for (std::size_t next = 0; next < spread.size(); ++next) {
    const Candidate& worm = candidates_[spread[next]];
    for (const Named& n : worm.named) {
      if (n.role == Role::kPayload) {
        wake(Joined(std::to_string(n.entry), n.below), Joined(entries_[n.entry].name, n.below));
      }
    }
    for (const std::string& key : worm.missingKeys) wake("missing:" + key, key);
  }
}

// An unlabelled drive matches nothing.
bool WormSearch::NamedAfterDrive(std::size_t shortcut) const {
  const std::string_view name = entries_[shortcut].name;
  return !survey_.label.empty() && IsShortcutName(name) &&
         SameNameIgnoringCase(name.substr(0, name.size() - 4), survey_.label);
}

// The twin is the entry whose name is left when the extension is cut off: "Photos.lnk" stands in
// for "Photos". Returns kNone if the name is no shortcut's or there is no such entry.
std::size_t WormSearch::TwinOf(std::size_t shortcut) const {
  const std::string_view name = index_.Folded(shortcut);
  if (!IsShortcutName(name)) return kNone;
  const std::size_t twin = index_.FindFolded(name.substr(0, name.size() - 4));
  return twin == shortcut ? kNone : twin;
}

void WormSearch::Mark(Candidate& c) {
  wormFound_ = true;
  state_[c.entry].wormShortcut = true;
  for (Named& n : c.named) {
    if (n.role == Role::kOtherShortcut) continue;
    if (n.role == Role::kOwners) {
      // An opened file deeper in a folder changes nothing, since reveals concern root entries.
      if (n.below.empty()) Opened(n.entry, c.entry);
      continue;
    }
    if (n.below.empty()) {
      Judge(n.entry);  // for what its details say of its content
      Started(n.entry, c.entry, {});
    } else {
      auto& inside = insideStarted_[n.entry];
      // The order is noted before the next line creates the map key; the other way round the path
      // would look known and be left out of the findings.
      if (inside.count(n.below) == 0) insideOrder_.push_back({n.entry, n.below});
      inside[n.below].push_back(c.entry);
    }
  }
  // A payload is going to be removed, so it is not offered as something hidden from the owner.
  if (c.twin != kNone && !state_[c.twin].payload) {
    EntryState& state = state_[c.twin];
    state.twin = true;
    if (state.related == kNone) state.related = c.entry;
    Offer(c.twin, FindingKind::kHiddenTwin);
  }
}

void WormSearch::Started(std::size_t entry, std::size_t shortcut, const std::string& inside) {
  EntryState& state = state_[entry];
  state.payload = true;
  // The path inside is stored with the first starter, so both details describe the same start.
  if (state.firstStarter == kNone) {
    state.firstStarter = shortcut;
    texts_[entry].inside = inside;
  }
  ++state.starters;
}

void WormSearch::Opened(std::size_t entry, std::size_t shortcut) {
  EntryState& state = state_[entry];
  state.opened = true;
  if (state.related == kNone) state.related = shortcut;
  Offer(entry, FindingKind::kOpenedByWorm);
}

// Runs after the worm shortcuts are marked, because a shortcut marked later could still show that
// a folder is the owner's. A folder with no sign of an owner goes whole if its contents are the
// worm's; otherwise it stays and its started files are offered one by one.
void WormSearch::JudgeFolders() {
  for (auto& [folder, started] : insideStarted_) {
    const RootEntry& e = entries_[folder];
    EntryState& state = state_[folder];
    const bool owners = state.twin || state.opened || IsBlankLookingName(e.name) ||
                        !HiddenOrSystem(e) || state.payload || IsSystemFolderName(e.name);
    if (!owners && WhollyTheWorms(e.name, started)) {
      for (const auto& [below, shortcuts] : started) {
        for (const std::size_t shortcut : shortcuts) {
          // Replays each start against the folder, which makes the folder itself the payload and
          // names a file in it.
          Started(folder, shortcut, Joined(e.name, below));
        }
      }
      continue;
    }
    keptInside_.insert(folder);
    if (!state.twin && !state.opened && HiddenOrSystem(e) && !state.payload) {
      // Mark creates each path together with a starter, so neither the map nor its first list is
      // empty here.
      texts_[folder].holds = Joined(e.name, started.begin()->first);
      if (state.related == kNone) state.related = started.begin()->second.front();
      Offer(folder, FindingKind::kHiddenSystemFolder);
    }
  }
}

// Holds when each listed file is one the worm starts, begins like a program or script, or has a
// name the system makes. One other file, such as a photo, keeps the folder. A folder that cannot
// be listed is kept too.
bool WormSearch::WhollyTheWorms(
    const std::string& folder,
    const std::map<std::vector<std::string>, std::vector<std::size_t>>& started) {
  const std::optional<std::vector<InsideFile>>& files = FilesIn(folder);
  if (!files) return false;
  std::set<std::vector<std::string>> startedFolded;
  // Folds each part, so that a shortcut's "RUN.VBS" matches a listed "run.vbs".
  const auto folded = [](const std::vector<std::string>& parts) {
    std::vector<std::string> out;
    for (const std::string& part : parts) {
      out.emplace_back();
      AppendFolded(out.back(), part);
    }
    return out;
  };
  for (const auto& [below, shortcuts] : started) {
    startedFolded.insert(folded(below));
  }
  for (const InsideFile& file : *files) {
    if (file.parts.empty()) return false;
    if (startedFolded.count(folded(file.parts)) != 0) continue;
    // Each file must be the worm's on evidence: a file of unknown kind keeps its folder.
    const std::string& name = file.parts.back();
    if (ProgramByContent(file.head, name) || IsSystemMadeFileName(name)) continue;
    return false;
  }
  return true;
}

}  // namespace dw::scan::worm_search
