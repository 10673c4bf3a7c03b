#pragma once

// The rules against shortcut worms over one look at a root, their work split over the
// worm_search*.cpp files by role. Private to those files and worm_evidence.cpp.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/attributes.h"
#include "scan/readers/command_line_launches.h"
#include "scan/rules/root_name_index.h"
#include "scan/rules/root_survey.h"
#include "scan/rules/worm_evidence.h"

namespace dw::scan::worm_search {

namespace attr = platform::attr;

inline constexpr std::size_t kNone = NameIndex::kNotFound;

// A folder holding more files than this is not judged file by file: it is not taken whole.
inline constexpr std::size_t kMostFilesJudged = 1000;

// What an entry a worm shortcut names turned out to be.
enum class Role { kPayload, kOwners, kOtherShortcut };

// An entry of the drive a shortcut names: a root entry, or a file inside a root folder.
struct Named {
  std::size_t entry = 0;           // the root entry, or the root folder the file lies in
  std::vector<std::string> below;  // stored names below the root folder; empty for the entry
  LaunchKind kind = LaunchKind::kRun;
  Role role = Role::kOwners;
  // The shortcut's own target: Windows opens it as its owner asked, with no interpreter between.
  bool direct = false;
};

struct Candidate {
  std::size_t entry = 0;
  std::vector<Named> named;  // in the order the shortcut names them
  std::size_t twin = kNone;
  // Its target is a program that runs what its arguments name (an interpreter, a script host, a
  // Windows program that starts another file): only such a shortcut can start a worm.
  bool launches = false;
  // It names a program or script to run that is not on the drive (any more): the pattern of a
  // worm shortcut whose script was removed, or not yet written.
  std::string runsMissing;
  std::size_t missingIn = kNone;         // the root folder that lacks it, when one does
  std::size_t namedBeforeMissing = 0;    // how many entries it named before the missing one
  std::vector<std::string> missingKeys;  // every such name, folded
  bool worm = false;
  std::string evidence;  // why it is a worm's, for its details
};

struct EntryState {
  bool wormShortcut = false;
  bool payload = false;  // the root entry goes whole
  bool clone = false;    // a copy of the worm's program named after a hidden entry
  bool twin = false;     // a worm shortcut or program copy stands in for it
  bool opened = false;   // a worm shortcut opens it for the owner
  std::optional<FindingKind> reveal;
  std::size_t firstStarter = kNone;  // payloads: the first worm shortcut that starts it
  std::size_t starters = 0;
  std::size_t related = kNone;  // twins and opened entries: the worm shortcut or copy
  bool judged = false;          // the head was read
  const char* documentKind = nullptr;
  bool program = false;  // a program or script by its content
};

// What few entries need beside their state, kept apart so that an entry of a long root costs
// only its state.
struct EntryText {
  std::string head;    // its first bytes, once read
  std::string inside;  // payload folders: the first path in it that is started
  std::string holds;   // folders keeping the worm's file among the owner's
};

// The entry's path below the root, parts joined with "\\".
std::string Joined(const std::string& first, const std::vector<std::string>& below);

class WormSearch {
 public:
  explicit WormSearch(const RootSurvey& survey)
      : survey_(survey),
        entries_(survey.entries),
        index_(survey.entries),
        state_(survey.entries.size()) {}
  WormEvidence Run();

 private:
  static bool Has(const RootEntry& e, std::uint32_t bits) {
    return e.attributes && (*e.attributes & bits) != 0;
  }
  static bool HiddenOrSystem(const RootEntry& e) { return Has(e, attr::kHidden | attr::kSystem); }

  // ---- worm_search_shortcuts.cpp: reading the shortcuts: what each one names on this drive

  // A shortcut names entries of this drive through the program it runs (an interpreter's or
  // script host's command line) or as its own target.
  void Examine(std::size_t i);
  // The root entry a name reaches: as listed, or through another spelling the drive accepts.
  std::size_t RootEntryNamed(std::string_view part);
  void AddNamed(Candidate& c, std::string_view text, LaunchKind kind, bool direct);
  std::optional<std::vector<std::string>> Resolve(const std::vector<std::string>& parts);

  // ---- worm_search_payloads.cpp: payload or the owner's: what is the worm's, on evidence

  void Judge(std::size_t i);
  bool InsideIsProgram(const Named& n);
  // What the shortcut runs (cmd's command, a script host's script, rundll32's library, msiexec's
  // package) is its payload, whatever its name or content. What "start" hands on, and what it
  // opens, is the owner's unless its content is a program or a script: a file of an unknown
  // kind is the owner's, and a name never makes a payload. Folders are opened, never run.
  void Classify(Candidate& c);
  // A shortcut is a worm's only when worms' marks are on what it names: worms hide what they
  // start and what they stand in for. Evidence: a named entry, or the folder it lies in, is
  // hidden, system or blank-named; the entry it stands in for is hidden or system; or it
  // starts what another worm rule found.
  void Decide();
  // Passes the worm on along shortcuts that start what a worm shortcut starts or a copy of the
  // worm's program, each shortcut once.
  void Spread();
  std::size_t TwinOf(std::size_t shortcut) const;
  // What the shortcut's interpreter runs or starts as a program: not its own target, not the
  // entry it stands in for, not a folder it opens.
  bool RunsCode(const Candidate& c, const Named& n) const;
  bool NamedAfterDrive(std::size_t shortcut) const;
  void Mark(Candidate& c);
  void Started(std::size_t entry, std::size_t shortcut, const std::string& inside);
  void Opened(std::size_t entry, std::size_t shortcut);
  // A root folder holding what a worm shortcut starts goes whole only when all it holds is the
  // worm's: what worm shortcuts start, programs and scripts by their content, what Windows
  // makes (desktop.ini), and files of no owner's kind beside a started program. Otherwise the
  // worm's files in it are offered one by one and the folder is the owner's, shown again.
  void JudgeFolders();
  bool WhollyTheWorms(const std::string& folder,
                      const std::map<std::vector<std::string>, std::vector<std::size_t>>& started);

  // ---- worm_search_clones.cpp: copies of the worm's program beside the owner's hidden entries

  // A root program named after a hidden root entry ("Photos.exe" beside the hidden "Photos"),
  // a program by its content, is the worm's when another so named or what a worm shortcut
  // runs has the same bytes; so is every root program with those bytes. Each file is read at
  // most once, and only when its size matches.
  void FindClones();
  void MakeClone(std::size_t i, std::size_t hidden, std::string why);

  // ---- worm_search_reveals.cpp: hidden entries to show

  // A file the attribute rule would delete that is a document rather than a program.
  bool HiddenDocument(std::size_t i);
  // On a drive a worm went through, a file with the worms' attribute values is the owner's
  // unless the rules tie it to the worm or its content is a program or a script.
  bool HiddenOnWormDrive(std::size_t i);
  bool Removed(std::size_t i) const;
  // Offers the entry to be made visible, unless the system made it or its owner hid it; the
  // strongest reason wins.
  void Offer(std::size_t i, FindingKind kind);

  // ---- worm_search_findings.cpp: the findings and their details

  std::vector<Finding> Findings();
  // Every deletion the rules propose passes the owner's-file guard: a veto makes the entry one
  // to show again when a worm hid it, or leaves it out. Without a deletion left, nothing shows
  // a worm went through, and only blank-named folders and documents are still shown.
  std::vector<Finding> Guarded(std::vector<Finding> proposed);
  // The first bytes of a root file or of a file in a root folder, each read once.
  std::string HeadOf(const std::vector<std::string>& parts);
  const std::optional<std::vector<InsideFile>>& FilesIn(const std::string& folder);
  // The first bytes of a file by its stored names, read once for the rules and the guard alike.
  const std::string& InsideHead(const std::vector<std::string>& parts);
  Finding Make(std::size_t i, FindingKind kind, std::string details) const;
  std::string Name(std::size_t i) const;
  std::string ContentLine(std::size_t i) const;
  std::string ShortcutDetails(const Candidate& c) const;
  std::string PayloadDetails(std::size_t i) const;
  std::string RevealDetails(std::size_t i) const;

  const RootSurvey& survey_;
  const std::vector<RootEntry>& entries_;
  NameIndex index_;
  std::vector<EntryState> state_;
  std::unordered_map<std::size_t, EntryText> texts_;
  const EntryText& TextOf(std::size_t i) const {
    static const EntryText kNoText;
    const auto it = texts_.find(i);
    return it == texts_.end() ? kNoText : it->second;
  }
  std::vector<Candidate> candidates_;  // in listing order
  bool wormFound_ = false;
  std::unordered_set<std::string> seen_;  // what the current shortcut named
  std::unordered_map<std::string, std::optional<std::vector<std::string>>> resolved_;
  std::unordered_map<std::string, std::size_t> spellings_;
  // Root folders and the files in them worm shortcuts start, with the first starter.
  std::map<std::size_t, std::map<std::vector<std::string>, std::vector<std::size_t>>>
      insideStarted_;
  std::vector<std::pair<std::size_t, std::vector<std::string>>> insideOrder_;
  std::unordered_set<std::size_t> keptInside_;  // folders that stay, their worm files offered
  std::unordered_map<std::size_t, std::string> cloneWhy_;
  std::unordered_set<std::string> proposed_;  // new names given out, folded
  std::unordered_map<std::string, std::optional<std::vector<InsideFile>>> folderFiles_;
  std::unordered_map<std::string, std::string> insideHeads_;  // by stored names, "\\"-ended
};

}  // namespace dw::scan::worm_search
