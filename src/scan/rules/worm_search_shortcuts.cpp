#include "scan/rules/worm_search.h"

#include "scan/readers/command_line_names.h"
#include "scan/readers/file_name_kinds.h"
#include "scan/readers/name_folding.h"

namespace dw::scan::worm_search {

namespace {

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

bool ReadsArguments(const std::string& target) {
  return IsLaunchingProgram(target) || ProgramName(target) == "explorer";
}

}  // namespace

void WormSearch::Examine(std::size_t i) {
  const Shortcut& shortcut = *entries_[i].shortcut;
  const std::string* targets[] = {&shortcut.linkInfoPath, &shortcut.idListPath,
                                  &shortcut.environmentTarget, &shortcut.relativePath};
  Candidate c;
  c.entry = i;
  seen_.clear();
  for (const std::string* target : targets) {
    if (target->empty() || !ReadsArguments(*target)) continue;
    c.launches = IsLaunchingProgram(*target);
    for (const Launch& launch : LaunchesOf(*target, shortcut.arguments)) {
      AddNamed(c, launch.name, launch.kind, false);
    }
    break;  // the targets name the same program
  }
  for (const std::string* target : targets) {
    if (!target->empty() && !ReadsArguments(*target)) {
      AddNamed(c, *target, LaunchKind::kStart, true);
    }
  }
  if (c.named.empty() && c.runsMissing.empty()) return;
  candidates_.push_back(std::move(c));
}

std::size_t WormSearch::RootEntryNamed(std::string_view part) {
  const std::size_t found = index_.Find(part);
  // The index knows every listed name in every letter case; the drive reaches an entry by
  // another name only through its 8.3 short name, which always holds a "~". Asking the drive
  // for anything else would only list the root again to find nothing.
  if (found != kNone || !survey_.storedName || part.find('~') == std::string_view::npos) {
    return found;
  }
  std::string key;
  AppendFolded(key, part);
  const auto known = spellings_.find(key);
  if (known != spellings_.end()) return known->second;
  std::size_t entry = kNone;
  if (const std::optional<std::string> stored = survey_.storedName(std::string(part))) {
    entry = index_.Find(*stored);
  }
  spellings_.emplace(std::move(key), entry);
  return entry;
}

void WormSearch::AddNamed(Candidate& c, std::string_view text, LaunchKind kind, bool direct) {
  const std::vector<std::string_view> raw = PartsBelowRoot(WithoutCurrentFolder(text));
  if (raw.empty()) return;
  std::vector<std::string> parts;
  for (const std::string_view part : raw) {
    const std::string_view trimmed = WithoutTrailingDots(part);
    if (trimmed.empty()) return;
    parts.emplace_back(trimmed);
  }
  // What an interpreter is told to run but the drive lacks still tells what the shortcut is:
  // a script or library of the drive's, not a document, and not a program the system finds
  // on its own path ("notepad.exe").
  const auto missing = [&] {
    const std::string_view leaf = parts.back();
    const std::string_view extension = Extension(leaf);
    const bool systemProgram = parts.size() == 1 && (SameNameIgnoringCase(extension, "exe") ||
                                                     SameNameIgnoringCase(extension, "com"));
    if (direct || kind == LaunchKind::kOpen || extension.empty() || HasDataExtension(leaf) ||
        IsShortcutName(leaf) || systemProgram) {
      return;
    }
    if (c.runsMissing.empty()) {
      c.runsMissing = std::string(text);
      c.namedBeforeMissing = c.named.size();
    }
    std::string key;
    for (const std::string& part : parts) {
      if (!key.empty()) key += '\\';
      AppendFolded(key, part);
    }
    c.missingKeys.push_back(std::move(key));
  };
  const std::size_t root = RootEntryNamed(parts[0]);
  if (root == kNone) return missing();
  if (root == c.entry) return;
  Named named;
  named.entry = root;
  named.kind = kind;
  named.direct = direct;
  if (parts.size() > 1) {
    if (!entries_[root].isFolder) return;
    parts[0] = entries_[root].name;
    std::optional<std::vector<std::string>> stored = Resolve(parts);
    if (!stored) {
      missing();
      if (!c.runsMissing.empty() && c.missingIn == kNone) c.missingIn = root;
      return;
    }
    named.below.assign(stored->begin() + 1, stored->end());
  }
  std::string key = Joined(std::to_string(root), named.below);
  if (!seen_.insert(std::move(key)).second) return;  // named before by this shortcut
  c.named.push_back(std::move(named));
}

std::optional<std::vector<std::string>> WormSearch::Resolve(const std::vector<std::string>& parts) {
  if (!survey_.resolve) return std::nullopt;
  std::string key;
  for (const std::string& part : parts) {
    AppendFolded(key, part);
    key += '\\';
  }
  const auto known = resolved_.find(key);
  if (known != resolved_.end()) return known->second;
  std::optional<std::vector<std::string>> stored = survey_.resolve(parts);
  resolved_.emplace(std::move(key), stored);
  return stored;
}

}  // namespace dw::scan::worm_search
