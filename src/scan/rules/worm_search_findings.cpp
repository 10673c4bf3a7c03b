/*
 * Turns the recorded verdicts into the list shown to the owner: what to remove first, then what to
 * reveal. Findings proposes worm shortcuts, payloads and copies, single files in folders that
 * stay, and reveals, and the Details methods write their texts from the entry state. Guarded then
 * puts each removal before the owner's file guard, and a vetoed one is dropped or becomes a
 * reveal. HeadOf and FilesIn serve the guard from caches shared with the earlier judging. The
 * marking, clone search and folder judging must be finished before Findings runs.
 */
#include "scan/rules/worm_search.h"

#include <exception>

#include "scan/readers/blank_names.h"
#include "scan/readers/name_folding.h"
#include "scan/readers/script_text.h"
#include "scan/readers/shortcut_details.h"
#include "scan/readers/system_made_names.h"
#include "scan/rules/owners_file_guard.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan::worm_search {

namespace {

// Lines of a shortcut's details that list what it names.
constexpr std::size_t kMostNamesShown = 8;

}  // namespace

std::vector<Finding> WormSearch::Findings() {
  std::vector<Finding> findings;
  for (const Candidate& c : candidates_) {
    if (!c.worm) continue;
    findings.push_back(Make(c.entry, FindingKind::kWormShortcut, ShortcutDetails(c)));
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const EntryState& state = state_[i];
    // Worm shortcuts were listed in the first loop; without this skip, one that is also marked as
    // payload or clone would appear twice.
    if (state.wormShortcut) continue;
    // An entry that is both payload and clone gets one finding, with the payload's text.
    if (state.payload) {
      findings.push_back(Make(i, FindingKind::kWormPayload, PayloadDetails(i)));
    } else if (state.clone) {
      findings.push_back(Make(i, FindingKind::kWormPayload, cloneWhy_[i] + "\n" + ContentLine(i)));
    }
  }
  for (const auto& [folder, below] : insideOrder_) {
    // When the folder itself goes, its files go with it and need no finding of their own.
    if (keptInside_.count(folder) == 0 || Removed(folder)) continue;
    // The list has a first element: Mark adds a shortcut to it whenever it puts the path in
    // insideOrder_.
    const std::size_t shortcut = insideStarted_[folder].at(below).front();
    Finding finding =
        Make(folder, FindingKind::kWormPayload,
             "Started by the worm shortcut: " + Name(shortcut) + "\n" + "Lies in your folder " +
                 Name(folder) + ", which stays; only this file goes\n");
    // Make described the folder; these two lines turn the finding to the file inside it.
    finding.below = below;
    finding.isFolder = false;
    findings.push_back(std::move(finding));
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const EntryState& state = state_[i];
    // An entry due for removal is not revealed as well, even if a reveal was offered before it was
    // marked.
    if (!state.reveal || Removed(i)) continue;
    Finding finding = Make(i, *state.reveal, RevealDetails(i));
    if (finding.kind == FindingKind::kBlankFolder) {
      // A candidate name is refused if a root entry has it or an earlier blank folder in this list
      // was given it. Both checks use the folded form, so names that differ just in case collide.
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
  return Guarded(std::move(findings));
}

// A veto holds the reason a removal must not happen. Such an entry is still shown if it is a
// hidden root entry the system did not make, with the reason put before its details. Reveals that
// mean something only beside a worm are kept just when at least one removal got past the guard.
std::vector<Finding> WormSearch::Guarded(std::vector<Finding> proposed) {
  OwnersFileGuard guard(
      survey_, [this](const std::vector<std::string>& parts) { return HeadOf(parts); },
      [this](const std::string& folder) { return FilesIn(folder); });
  std::vector<Finding> removals, reveals, shown;
  for (Finding& f : proposed) {
    if (!IsRemoval(f.kind)) {
      reveals.push_back(std::move(f));
      continue;
    }
    const std::optional<std::string> veto = guard.Veto(f.name, f.below, f.isFolder);
    if (!veto) {
      removals.push_back(std::move(f));
      continue;
    }
    const std::size_t i = index_.Find(f.name);
    // A file inside a folder, or an entry in plain sight, has nothing to reveal.
    if (!f.below.empty() || i == kNone || !HiddenOrSystem(entries_[i]) ||
        IsSystemMadeName(f.name)) {
      continue;  // left as it is
    }
    f.kind = state_[i].twin ? FindingKind::kHiddenTwin : FindingKind::kHiddenSystemFolder;
    f.details = "Not deleted: " + *veto + "\n" + f.details;
    shown.push_back(std::move(f));
  }
  std::vector<Finding> findings = std::move(removals);
  // Must be read before the loop below appends: otherwise a blank folder alone would count as a
  // worm and let the other reveals through.
  const bool worm = !findings.empty();
  for (std::vector<Finding>* group : {&reveals, &shown}) {
    for (Finding& f : *group) {
      if (worm || f.kind == FindingKind::kBlankFolder || f.kind == FindingKind::kHiddenDocument) {
        findings.push_back(std::move(f));
      }
    }
  }
  return findings;
}

// Root entries go through Judge, so their head is read once for the whole search. The exact name
// comparison keeps a name that merely matches after folding from being answered with another
// spelling's entry. An empty result means the content is unknown.
std::string WormSearch::HeadOf(const std::vector<std::string>& parts) {
  if (parts.size() == 1) {
    const std::size_t i = index_.Find(parts[0]);
    if (i != kNone && entries_[i].name == parts[0]) {
      Judge(i);
      return TextOf(i).head;
    }
  }
  try {
    return InsideHead(parts);
  } catch (const std::exception&) {
    return {};  // unread: of no known kind
  }
}

// The key ends each part with a backslash, so {"a", "b"} becomes "a\b\"; Windows names cannot hold
// that character, so two paths cannot share a key. When the read throws, nothing is cached and the
// exception reaches the caller.
const std::string& WormSearch::InsideHead(const std::vector<std::string>& parts) {
  std::string key;
  for (const std::string& part : parts) {
    key += part;
    key += '\\';
  }
  const auto known = insideHeads_.find(key);
  if (known != insideHeads_.end()) return known->second;
  std::string head = survey_.readHead(parts, kScriptHeadBytes);
  return insideHeads_.emplace(std::move(key), std::move(head)).first->second;
}

// No value means the folder could not be listed, which differs from an empty list: WhollyTheWorms
// then refuses to condemn the folder. That answer is cached as well.
const std::optional<std::vector<InsideFile>>& WormSearch::FilesIn(const std::string& folder) {
  const auto known = folderFiles_.find(folder);
  if (known != folderFiles_.end()) return known->second;
  std::optional<std::vector<InsideFile>> files;
  if (survey_.folderFiles) files = survey_.folderFiles(folder, kMostFilesJudged);
  return folderFiles_.emplace(folder, std::move(files)).first->second;
}

Finding WormSearch::Make(std::size_t i, FindingKind kind, std::string details) const {
  return Finding{kind, entries_[i].name, {}, entries_[i].isFolder, {}, std::move(details)};
}

std::string WormSearch::Name(std::size_t i) const {
  return EscapedText(entries_[i].name);
}

// The program flag is set by Judge; FindClones judges its copies on both of its paths before this
// is asked.
std::string WormSearch::ContentLine(std::size_t i) const {
  return state_[i].program ? "Content: begins like a program or script\n" : "";
}

std::string WormSearch::ShortcutDetails(const Candidate& c) const {
  std::string text = DescribeShortcut(*entries_[c.entry].shortcut);
  std::size_t shown = 0;
  for (const Named& n : c.named) {
    // With 11 names, eight are written, and the ninth turn writes "... and 3 more" and stops.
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
  // IsShortcutName is tested first so that the four characters cut off are the extension.
  if (!survey_.label.empty() && IsShortcutName(name) &&
      SameNameIgnoringCase(name.substr(0, name.size() - 4), survey_.label)) {
    text += "Named after the drive: " + EscapedText(survey_.label) + "\n";
  }
  text += c.evidence;
  return text;
}

// The first starter is named and the rest are counted: 2 starters give "and 1 other", 3 give "and
// 2 others".
std::string WormSearch::PayloadDetails(std::size_t i) const {
  const EntryState& state = state_[i];
  std::string text = "Started by the worm shortcut: " + Name(state.firstStarter);
  if (state.starters > 1) {
    text +=
        " and " + std::to_string(state.starters - 1) + (state.starters == 2 ? " other" : " others");
  }
  text += "\n";
  // Filled by JudgeFolders for a folder that goes as a whole; empty for a file in the root.
  if (const std::string& inside = TextOf(i).inside; !inside.empty()) {
    text += "Holds what it starts: " + EscapedText(inside) + "\n";
    text += "Holds nothing of yours: only the worm's programs and scripts\n";
  }
  if (state.program) text += "Content: begins like a program or script\n";
  return text;
}

// Needs a reveal kind to be set, since it is dereferenced unchecked. For twins and opened entries,
// related was filled before the offer, so it can be used as an index.
std::string WormSearch::RevealDetails(std::size_t i) const {
  const EntryState& state = state_[i];
  std::string text;
  switch (*state.reveal) {
    case FindingKind::kBlankFolder:
      text = "Name: shows as blank; its characters are " + BlankNameText(entries_[i].name) + "\n";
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
      // Non-empty when JudgeFolders kept a hidden folder that has a file the worm starts inside
      // it.
      if (const std::string& holds = TextOf(i).holds; !holds.empty()) {
        text = "Holds the worm's " + EscapedText(holds) +
               " beside files not known to be the worm's; that file is offered on its own\n";
      } else if (entries_[i].isFolder) {
        text = "Hidden and system, on a drive where a worm was found\n";
      } else {
        text = "Hidden with a worm's attribute value, on a drive where a worm was found\n";
      }
      break;
    default:
      break;
  }
  // Stays null when the entry was not judged or its head matched no known document kind.
  if (state.documentKind != nullptr) {
    text += std::string("Content: begins like a ") + state.documentKind + "\n";
  }
  return text;
}

}  // namespace dw::scan::worm_search
