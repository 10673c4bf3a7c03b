#include "scan/worm_evidence.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/attributes.h"
#include "scan/blank_names.h"
#include "scan/command_line_names.h"
#include "scan/document_magic.h"
#include "scan/escaped_text.h"
#include "scan/file_name_kinds.h"
#include "scan/name_folding.h"
#include "scan/shortcut_details.h"
#include "scan/system_made_names.h"
#include "scan/threat_rules.h"

namespace dw::scan {

namespace {

namespace attr = platform::attr;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// The arguments are the worm's to write: the paths inside folders they make the scan look up
// on the drive stay few, however many they name.
constexpr std::size_t kMostFolderLookupsPerShortcut = 16;
// Lines of a shortcut's details that list what it names.
constexpr std::size_t kMostNamesShown = 8;

// Root names folded once, each found in constant time.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<RootEntry>& entries) {
    std::size_t total = 0;
    for (const RootEntry& e : entries) total += e.name.size();
    folded_.reserve(total);  // the views below stay valid: no reallocation
    for (const RootEntry& e : entries) AppendFolded(folded_, e.name);
    names_.reserve(entries.size());
    index_.reserve(entries.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const std::string_view name = std::string_view(folded_).substr(at, entries[i].name.size());
      at += name.size();
      names_.push_back(name);
      index_.try_emplace(name, i);  // a drive that tells case apart: the first spelling
    }
  }

  std::string_view Folded(std::size_t i) const { return names_[i]; }

  std::size_t FindFolded(std::string_view folded) const {
    const auto it = index_.find(folded);
    return it == index_.end() ? kNone : it->second;
  }

  std::size_t Find(std::string_view name) const {
    scratch_.clear();
    AppendFolded(scratch_, name);
    return FindFolded(scratch_);
  }

 private:
  std::string folded_;
  std::vector<std::string_view> names_;
  std::unordered_map<std::string_view, std::size_t> index_;
  mutable std::string scratch_;
};

// What an entry a worm shortcut names turned out to be.
enum class Role { kPayload, kOwners, kInVisibleFolder, kOtherShortcut };

struct Hit {
  std::size_t entry;  // the root entry named, or the root folder the named path lies in
  std::string path;   // as shown: the root entry's name, then the parts below it
  bool deep;          // a path inside a root folder
  bool target;        // the shortcut's own target, not a name in its arguments
  Role role = Role::kOwners;
};

struct WormShortcut {
  std::size_t entry;
  std::vector<Hit> hits;  // in the order the shortcut names them
  std::size_t twin = kNone;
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
  bool payload = false;
  bool twin = false;
  std::optional<FindingKind> reveal;
  std::size_t firstStarter = kNone;  // payloads: the first worm shortcut that starts it
  std::size_t starters = 0;
  std::string inside;           // payload folders: the first path in it that is started
  std::size_t related = kNone;  // twins and opened entries: the worm shortcut
  bool judged = false;          // the head was read
  const char* documentKind = nullptr;
  bool program = false;
};

std::string_view LastPart(std::string_view path) {
  const auto slash = path.rfind('\\');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

class WormSearch {
 public:
  explicit WormSearch(const RootSurvey& survey)
      : survey_(survey),
        entries_(survey.entries),
        index_(survey.entries),
        state_(survey.entries.size()),
        namedBy_(survey.entries.size(), kNone) {}

  WormEvidence Run() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const RootEntry& e = entries_[i];
      if (!e.isFolder && e.shortcut && e.shortcut->readable) Examine(i);
    }
    for (WormShortcut& worm : worms_) FindTwin(worm);
    for (WormShortcut& worm : worms_) Classify(worm);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const RootEntry& e = entries_[i];
      if (e.isFolder) {
        if (IsBlankLookingName(e.name)) Offer(i, FindingKind::kBlankFolder);
        if (!worms_.empty()) Offer(i, FindingKind::kHiddenSystemFolder);
      } else if (HiddenDocument(i)) {
        Offer(i, FindingKind::kHiddenDocument);
      }
    }
    return WormEvidence(Findings());
  }

 private:
  static bool Has(const RootEntry& e, std::uint32_t bits) {
    return e.attributes && (*e.attributes & bits) != 0;
  }

  // A shortcut is a worm's when it starts an interpreter on an entry of this drive, or when it
  // points into a hidden, system or blank-named root folder.
  void Examine(std::size_t i) {
    const Shortcut& shortcut = *entries_[i].shortcut;
    const std::string* targets[] = {&shortcut.linkInfoPath, &shortcut.idListPath,
                                    &shortcut.environmentTarget, &shortcut.relativePath};
    WormShortcut worm{i, {}};
    lookups_ = 0;
    seenPaths_.clear();
    bool interpreter = false;
    for (const std::string* target : targets) interpreter |= IsCommandInterpreter(*target);
    if (interpreter) {
      for (const std::string& name : NamesInCommandLine(shortcut.arguments)) {
        AddNamed(worm, name);
      }
    }
    for (const std::string* target : targets) AddTarget(worm, *target);
    if (worm.hits.empty()) return;
    state_[i].wormShortcut = true;
    worms_.push_back(std::move(worm));
  }

  void AddNamed(WormShortcut& worm, std::string_view name) {
    const std::vector<std::string_view> parts = PartsBelowRoot(name);
    if (parts.empty()) return;
    const std::size_t root = index_.Find(parts[0]);
    if (root == kNone) return;
    if (parts.size() > 1) {
      if (entries_[root].isFolder) AddInside(worm, root, parts, false);
      return;
    }
    if (root == worm.entry || namedBy_[root] == worm.entry) return;  // itself, or named before
    namedBy_[root] = worm.entry;
    worm.hits.push_back({root, entries_[root].name, false, false});
  }

  void AddTarget(WormShortcut& worm, std::string_view target) {
    const std::vector<std::string_view> parts = PartsBelowRoot(target);
    if (parts.size() < 2) return;
    const std::size_t root = index_.Find(parts[0]);
    if (root == kNone) return;
    const RootEntry& folder = entries_[root];
    if (!folder.isFolder) return;
    if (!Has(folder, attr::kHidden | attr::kSystem) && !IsBlankLookingName(folder.name)) return;
    AddInside(worm, root, parts, true);
  }

  // A path below the root folder `root`, counted when it exists.
  void AddInside(WormShortcut& worm, std::size_t root, const std::vector<std::string_view>& parts,
                 bool target) {
    std::string path = entries_[root].name;
    for (std::size_t k = 1; k < parts.size(); ++k) {
      path += '\\';
      path += parts[k];
    }
    std::string key;
    AppendFolded(key, path);
    if (!seenPaths_.insert(key).second) return;
    bool found = false;
    const auto known = existing_.find(key);
    if (known != existing_.end()) {
      found = known->second;
    } else {
      if (lookups_ == kMostFolderLookupsPerShortcut) return;
      ++lookups_;
      std::vector<std::string> asked(parts.begin(), parts.end());
      asked[0] = entries_[root].name;
      found = survey_.exists(asked);
      existing_.emplace(std::move(key), found);
    }
    if (found) worm.hits.push_back({root, std::move(path), true, target});
  }

  // The owner's entry the shortcut stands in for: its own name less ".lnk".
  void FindTwin(WormShortcut& worm) {
    const std::string_view name = index_.Folded(worm.entry);
    if (!IsShortcutName(name)) return;
    const std::size_t twin = index_.FindFolded(name.substr(0, name.size() - 4));
    if (twin == kNone || twin == worm.entry) return;
    worm.twin = twin;
    EntryState& state = state_[twin];
    state.twin = true;
    if (state.related == kNone) state.related = worm.entry;
    Offer(twin, FindingKind::kHiddenTwin);
  }

  // What each named entry is: the worm's payload, or the owner's file it opens afterwards. The
  // first entry that is not the owner's is the payload, and so is every program, script or
  // file of an odd kind; a twin, a document and a folder the worm opens are the owner's.
  void Classify(WormShortcut& worm) {
    bool payloadNamed = false;
    for (Hit& hit : worm.hits) {
      EntryState& state = state_[hit.entry];
      const RootEntry& e = entries_[hit.entry];
      if (state.wormShortcut) {
        hit.role = Role::kOtherShortcut;
        continue;
      }
      if (!hit.deep) {
        bool payload = false;
        if (!state.twin && !e.isFolder) {
          Judge(hit.entry);
          const bool program = HasProgramExtension(e.name);
          const bool document = state.documentKind != nullptr && !program;
          const bool firstHidden =
              !payloadNamed && Has(e, attr::kHidden | attr::kSystem) && !IsSystemMadeName(e.name);
          payload =
              !document && (program || state.program || !HasDataExtension(e.name) || firstHidden);
        }
        if (payload) {
          payloadNamed = true;
          Started(hit, worm.entry);
        } else {
          Opened(hit, worm.entry);
        }
        continue;
      }
      // Inside a root folder: the folder goes only when it is the worm's own hiding place.
      if (state.twin || IsBlankLookingName(e.name)) {
        hit.role = Role::kOwners;  // the owner's files, shown by the twin and blank rules
        continue;
      }
      const std::string_view name = LastPart(hit.path);
      const bool runs =
          hit.target || !payloadNamed || HasProgramExtension(name) || !HasDataExtension(name);
      if (!runs) {
        Opened(hit, worm.entry);
        continue;
      }
      payloadNamed = true;
      if (Has(e, attr::kHidden | attr::kSystem)) {
        Started(hit, worm.entry);
      } else {
        hit.role = Role::kInVisibleFolder;  // the owner's folder stays; the details tell
      }
    }
  }

  void Started(Hit& hit, std::size_t shortcut) {
    hit.role = Role::kPayload;
    EntryState& state = state_[hit.entry];
    state.payload = true;
    if (state.firstStarter == kNone) {
      state.firstStarter = shortcut;
      if (hit.deep) state.inside = hit.path;
    }
    ++state.starters;
  }

  void Opened(Hit& hit, std::size_t shortcut) {
    hit.role = Role::kOwners;
    EntryState& state = state_[hit.entry];
    if (state.related == kNone) state.related = shortcut;
    Offer(hit.entry, FindingKind::kOpenedByWorm);
  }

  void Judge(std::size_t i) {
    EntryState& state = state_[i];
    if (state.judged) return;
    state.judged = true;
    const std::string head = survey_.readHead(entries_[i].name);
    state.documentKind = DocumentKind(head);
    state.program = LooksLikeProgram(head);
  }

  // A file the attribute rule would delete that is a document rather than a program.
  bool HiddenDocument(std::size_t i) {
    const RootEntry& e = entries_[i];
    const EntryState& state = state_[i];
    if (!e.attributes || !IsSuspiciousAttributeValue(*e.attributes)) return false;
    // Already removed or shown for a stronger reason; or judged by its name alone.
    if (state.wormShortcut || state.payload || state.reveal) return false;
    if (HasProgramExtension(e.name) || IsSystemMadeName(e.name)) return false;
    Judge(i);
    return state.documentKind != nullptr;
  }

  // Offers the entry to be made visible, unless the system made it or its owner hid it; the
  // strongest reason wins.
  void Offer(std::size_t i, FindingKind kind) {
    const RootEntry& e = entries_[i];
    if (!e.attributes || IsSystemMadeName(e.name)) return;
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

  std::vector<Finding> Findings() {
    std::vector<Finding> findings;
    for (const WormShortcut& worm : worms_) {
      findings.push_back(Make(worm.entry, FindingKind::kWormShortcut, ShortcutDetails(worm)));
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const EntryState& state = state_[i];
      if (state.payload && !state.wormShortcut) {
        findings.push_back(Make(i, FindingKind::kWormPayload, PayloadDetails(i)));
      }
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const EntryState& state = state_[i];
      if (!state.reveal || state.payload || state.wormShortcut) continue;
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
    return Finding{kind, entries_[i].name, entries_[i].isFolder, {}, std::move(details)};
  }

  std::string Name(std::size_t i) const { return EscapedText(entries_[i].name); }

  std::string ShortcutDetails(const WormShortcut& worm) const {
    std::string text = DescribeShortcut(*entries_[worm.entry].shortcut);
    std::size_t shown = 0;
    for (const Hit& hit : worm.hits) {
      if (++shown > kMostNamesShown) {
        text += "... and " + std::to_string(worm.hits.size() - kMostNamesShown) +
                " more entries of this drive\n";
        break;
      }
      const std::string path = EscapedText(hit.path);
      switch (hit.role) {
        case Role::kPayload:
          text += "Starts on this drive: " + path + "\n";
          break;
        case Role::kOwners:
          text += "Opens on this drive: " + path + "\n";
          break;
        case Role::kInVisibleFolder:
          text += "Starts on this drive: " + path + " (in a visible folder, left alone)\n";
          break;
        case Role::kOtherShortcut:
          text += "Starts on this drive: " + path + " (another worm shortcut)\n";
          break;
      }
    }
    if (worm.twin != kNone) text += "Stands in for: " + Name(worm.twin) + "\n";
    const std::string_view name = entries_[worm.entry].name;
    if (!survey_.label.empty() && IsShortcutName(name) &&
        SameNameIgnoringCase(name.substr(0, name.size() - 4), survey_.label)) {
      text += "Named after the drive: " + EscapedText(survey_.label) + "\n";
    }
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
    if (!state.inside.empty()) text += "Holds what it starts: " + EscapedText(state.inside) + "\n";
    if (state.program) text += "Content: begins like a program\n";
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
        text = "Hidden behind the worm shortcut: " + Name(state.related) + "\n";
        break;
      case FindingKind::kOpenedByWorm:
        text = "Opened by the worm shortcut: " + Name(state.related) + "\n";
        break;
      case FindingKind::kHiddenSystemFolder:
        text = "Hidden and system, on a drive where a worm was found\n";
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
  std::vector<std::size_t> namedBy_;                // the last shortcut that named each root entry
  std::vector<WormShortcut> worms_;                 // in listing order
  std::unordered_set<std::string> seenPaths_;       // paths in folders the current shortcut named
  std::unordered_map<std::string, bool> existing_;  // paths in folders looked up on the drive
  std::size_t lookups_ = 0;
  std::unordered_set<std::string> proposed_;  // new names given out, folded
};

}  // namespace

bool IsRemoval(FindingKind kind) {
  return kind == FindingKind::kWormShortcut || kind == FindingKind::kWormPayload;
}

WormEvidence::WormEvidence(std::vector<Finding> findings) : findings_(std::move(findings)) {
  byName_.reserve(findings_.size());
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    byName_.try_emplace(findings_[i].name, i);
    wormFound_ |= findings_[i].kind == FindingKind::kWormShortcut;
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

WormEvidence FindWormEvidence(const RootSurvey& survey) {
  return WormSearch(survey).Run();
}

}  // namespace dw::scan
