/*
 * Gives a reason to keep an entry, or nothing when no check objects. The first question makes
 * Learn walk the root shortcuts once and file folded paths into lookup tables. Veto then goes
 * through its checks in order, the first match giving the reason, and asks the two callbacks for
 * content only when the tables have not settled it. Keys taken from shortcuts and keys built from
 * stored names must have the same form, or a lookup misses without a sign.
 */
#include "scan/rules/owners_file_guard.h"

#include <utility>

#include "scan/readers/command_line_launches.h"
#include "scan/readers/command_line_names.h"
#include "scan/readers/document_magic.h"
#include "scan/readers/file_name_kinds.h"
#include "scan/readers/name_folding.h"
#include "scan/readers/program_content.h"
#include "scan/readers/system_made_names.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan {

namespace {

// Brings a path written in a shortcut to the form of the table keys. For "%cd%\x.vbs" the prefix
// goes, then the slash, and "x.vbs" is left to be split and folded. Dots and spaces at the end of
// a part go too, as Windows ignores them there.
std::string FoldedPath(std::string_view text) {
  // "%cd%\x.vbs" is in the folder the shortcut starts in: its own drive's root.
  for (const std::string_view prefix : {std::string_view("%cd%"), std::string_view("%~dp0")}) {
    if (StartsWithIgnoringCase(text, prefix)) {
      text.remove_prefix(prefix.size());
      while (!text.empty() && (text.front() == '\\' || text.front() == '/')) text.remove_prefix(1);
    }
  }
  std::string key;
  for (std::string_view part : PartsBelowRoot(text)) {
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
    // A part of dots and spaces alone, such as "..", voids the whole path: callers skip an empty
    // key, so it matches nothing rather than a wrong entry.
    if (part.empty()) return {};
    if (!key.empty()) key += '\\';
    AppendFolded(key, part);
  }
  return key;
}

std::string Shown(const std::string& name, const std::vector<std::string>& below) {
  std::string path = name;
  for (const std::string& part : below) path += "\\" + part;
  return EscapedText(path);
}

}  // namespace

// The survey is held by reference, here and in index_, so it must outlive the guard, and its
// entries must keep their order because the tables store positions in them.
OwnersFileGuard::OwnersFileGuard(const RootSurvey& survey, HeadOf head, FilesOf files)
    : survey_(survey), head_(std::move(head)), files_(std::move(files)), index_(survey.entries) {}

// Joins folded parts with one backslash, just as FoldedPath does, so "Dir" with {"a.vbs"} below it
// meets the key of a shortcut's "Dir\a.vbs".
std::string OwnersFileGuard::Key(const std::string& name,
                                 const std::vector<std::string>& below) const {
  std::string key;
  AppendFolded(key, name);
  for (const std::string& part : below) {
    key += '\\';
    AppendFolded(key, part);
  }
  return key;
}

void OwnersFileGuard::Learn() {
  if (learned_) return;
  learned_ = true;
  const std::vector<RootEntry>& entries = survey_.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RootEntry& e = entries[i];
    if (e.isFolder || !e.shortcut || !e.shortcut->readable) continue;
    const Shortcut& s = *e.shortcut;
    const std::string* targets[] = {&s.linkInfoPath, &s.idListPath, &s.environmentTarget,
                                    &s.relativePath};
    const std::string* program = nullptr;
    for (const std::string* target : targets) {
      // Explorer is let through so that its arguments are read as well. Only IsLaunchingProgram
      // puts a shortcut into launching_, though, and VetoFile keeps root shortcuts that are not in
      // there.
      if (!target->empty() && (IsLaunchingProgram(*target) || ProgramName(*target) == "explorer")) {
        program = target;
        break;
      }
    }
    if (program == nullptr) {
      for (const std::string* target : targets) {
        const std::string key = FoldedPath(*target);
        if (key.empty()) continue;
        directTargets_.try_emplace(key, i);
        // For "dir\a.exe" this files "dir"; without a backslash find gives npos and the whole key
        // is filed. The first shortcut in listing order keeps the place.
        directRoots_.try_emplace(key.substr(0, key.find('\\')), i);
      }
      continue;
    }
    if (IsLaunchingProgram(*program)) launching_.insert(i);
    std::string twin;
    if (IsShortcutName(e.name))
      AppendFolded(twin, std::string_view(e.name).substr(0, e.name.size() - 4));
    bool opensTwin = false;
    const std::vector<Launch> launches = LaunchesOf(*program, s.arguments);
    for (std::size_t k = 0; k < launches.size(); ++k) {
      const Launch& launch = launches[k];
      const std::string key = FoldedPath(launch.name);
      if (key.empty()) continue;
      if (launch.kind == LaunchKind::kRun) run_.insert(key);
      // What a line opens last is what its owner clicked for, not what it starts first.
      if (launch.kind != LaunchKind::kOpen && k + 1 < launches.size()) startedBy_[key].insert(i);
      // A shortcut named like the script it runs does not stand in for it, so kRun is left out;
      // "Photos.lnk" opening "Photos" does.
      if (!twin.empty() && key == twin && launch.kind != LaunchKind::kRun) opensTwin = true;
    }
    // What a line opens last, after starting a program or script, is what its owner clicked.
    bool codeBefore = false;
    // Looks at all launches but the last; k + 1 < size() also holds for an empty list, where
    // size() - 1 would wrap. codeBefore therefore means at least two launches, which is what makes
    // back() valid below. With a script run first and "Photos" opened second, "Photos" goes into
    // opensLast_.
    for (std::size_t k = 0; k + 1 < launches.size(); ++k) {
      codeBefore |= launches[k].kind == LaunchKind::kRun || HasProgramExtension(launches[k].name);
    }
    if (codeBefore && launches.back().kind != LaunchKind::kRun) {
      const std::string key = FoldedPath(launches.back().name);
      if (!key.empty()) opensLast_.try_emplace(key, i);
    }
    if (opensTwin) standsIn_.try_emplace(twin, i);
  }
}

std::optional<std::string> OwnersFileGuard::Veto(const std::string& name,
                                                 const std::vector<std::string>& below,
                                                 bool isFolder) {
  Learn();
  const std::string key = Key(name, below);
  if (below.empty() && isFolder && IsSystemFolderName(name)) {
    return "One of the system's own folders: it stays, and only the worm's files in it may go";
  }
  if (!below.empty() && IsSystemMadeFileName(below.back())) {
    return "Made by the system in " + Shown(name, {});
  }
  // A shortcut's own target, or a root folder holding one.
  std::optional<std::size_t> opener;
  if (const auto it = directTargets_.find(key); it != directTargets_.end()) opener = it->second;
  // A shortcut to "dir\a.exe" also protects the folder "dir" as a whole, but not "dir\b.exe". An
  // exact target found above keeps precedence.
  if (const auto it = directRoots_.find(key); !opener && isFolder && it != directRoots_.end()) {
    opener = it->second;
  }
  if (opener) {
    return "What your shortcut " + EscapedText(survey_.entries[*opener].name) +
           " opens, with no interpreter between: Windows opens it as you asked";
  }
  if (below.empty()) {
    const auto standing = standsIn_.find(key);
    if (standing != standsIn_.end()) {
      // The worm's own script stays the worm's even when a shortcut is named after it: the
      // other shortcuts start it too.
      if (!StartedByOthers(key, standing->second)) {
        return "The shortcut " + EscapedText(survey_.entries[standing->second].name) +
               " stands in for it: it is yours, whatever it holds";
      }
    }
  }
  const auto last = opensLast_.find(key);
  const std::size_t root = index_.Find(name);
  // 0x06 is hidden (2) plus system (4): 32 & 6 is 0, in sight, while 38 & 6 is 6, not. An unlisted
  // entry or unknown attributes count as not in sight. For a file inside a folder it is the root
  // folder's attributes that are tested, since name is that folder.
  const bool inSight = root != NameIndex::kNotFound && survey_.entries[root].attributes &&
                       (*survey_.entries[root].attributes & 0x06u) == 0;
  if (last != opensLast_.end() && inSight && !StartedByOthers(key, last->second)) {
    return "The shortcut " + EscapedText(survey_.entries[last->second].name) +
           " opens it last, after what it starts: it is what you clicked for, whatever it holds";
  }
  if (isFolder) return below.empty() ? VetoFolder(name) : std::nullopt;
  std::vector<std::string> parts{name};
  parts.insert(parts.end(), below.begin(), below.end());
  return VetoFile(key, parts);
}

// With starters {3}, shortcut 3 gets false; with {3, 5} it gets true. A shortcut's own start of an
// entry thus never cancels the protection it gives.
bool OwnersFileGuard::StartedByOthers(const std::string& key, std::size_t shortcut) const {
  const auto starters = startedBy_.find(key);
  if (starters == startedBy_.end()) return false;
  for (const std::size_t s : starters->second) {
    if (s != shortcut) return true;
  }
  return false;
}

std::optional<std::string> OwnersFileGuard::VetoFile(const std::string& key,
                                                     const std::vector<std::string>& parts) {
  const std::string& leaf = parts.back();
  if (parts.size() == 1 && IsShortcutName(leaf)) {
    const std::size_t i = index_.Find(leaf);
    if (i == NameIndex::kNotFound || launching_.count(i) == 0) {
      return "A shortcut that runs no interpreter: Windows opens its target as its owner asked";
    }
    return std::nullopt;
  }
  const std::string head = head_(parts);
  // An installer package is made like an Office file; handed to its program, it runs.
  const bool runsAsPackage = run_.count(key) != 0 && HasProgramExtension(leaf);
  // Being run by a shortcut is not enough to pass a document: without a program extension as well,
  // its content still keeps it.
  if (const char* kind = DocumentKind(head); kind != nullptr && !runsAsPackage) {
    return std::string("Its content begins like a ") + kind + ": a document is yours";
  }
  if (!ProgramByContent(head, leaf) && run_.count(key) == 0) {
    return "Neither a program nor a script by its content, and no shortcut runs it";
  }
  return std::nullopt;
}

std::optional<std::string> OwnersFileGuard::VetoFolder(const std::string& name) {
  // No list means the content is unknown, so the folder stays. An empty list is a known answer:
  // the loop finds nothing to object to and no veto follows.
  const std::optional<std::vector<InsideFile>> files = files_(name);
  if (!files) return "Holds too much, or what cannot be read, to tell that none of it is yours";
  for (const InsideFile& file : *files) {
    if (file.parts.empty()) continue;
    const std::string& leaf = file.parts.back();
    if (IsSystemMadeFileName(leaf) || ProgramByContent(file.head, leaf)) continue;
    if (run_.count(Key(name, file.parts)) != 0) continue;
    return "Holds " + Shown(name, file.parts) + ", which is neither a program nor a script";
  }
  return std::nullopt;
}

}  // namespace dw::scan
