/*
 * Finds programs in the drive's root that are copies of a worm, by comparing their bytes with
 * programs worm shortcuts start and with programs named after other hidden entries. Names pick the
 * suspects, sizes narrow them, and digests settle the match. Programs matched in this way become
 * seeds, and a second pass adds root programs with a seed's bytes whatever their names. MakeClone
 * records each result in the shared entry state, which Spread and Findings read. Shortcut verdicts
 * and roles must already be set for the payload comparison to find anything.
 */
#include "scan/rules/worm_search.h"

#include <unordered_set>

#include "scan/readers/document_magic.h"
#include "scan/readers/name_folding.h"
#include "scan/readers/system_made_names.h"

namespace dw::scan::worm_search {

namespace {

// Each extension here is four characters long, and FindClones relies on that when it cuts the last
// four off a name.
bool IsCloneExtension(std::string_view name) {
  for (const std::string_view ext : {".exe", ".scr", ".com", ".pif"}) {
    if (EndsWithIgnoringCase(name, ext)) return true;
  }
  return false;
}

}  // namespace

// One program named after one hidden entry is no evidence: owners keep "Game.exe" beside their
// own folder "Game". A worm puts the same bytes beside every entry it hides, or is the program
// a worm shortcut runs: only then are the copies the worm's.
void WormSearch::FindClones() {
  std::vector<std::size_t> programs;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const RootEntry& e = entries_[i];
    if (!e.isFolder && IsCloneExtension(e.name)) programs.push_back(i);
  }
  if (programs.empty() || !survey_.digest) return;
  struct Named {
    std::size_t program;
    std::size_t hidden;
  };
  std::vector<Named> named;
  for (const std::size_t i : programs) {
    const std::string_view name = index_.Folded(i);
    // For "Game.exe" this looks up the folded form of "Game".
    const std::size_t hidden = index_.FindFolded(name.substr(0, name.size() - 4));
    if (hidden == kNone || hidden == i || !HiddenOrSystem(entries_[hidden])) continue;
    if (IsSystemMadeName(entries_[hidden].name)) continue;
    // Judge must come first: it fills the head that the next line tests.
    Judge(i);
    if (LooksLikeProgram(TextOf(i).head)) named.push_back({i, hidden});
  }
  if (named.empty()) return;
  // What worm shortcuts run from the root, found on other evidence.
  std::vector<std::size_t> payloads;
  for (const Candidate& c : candidates_) {
    if (!c.worm) continue;
    for (const auto& n : c.named) {
      if (n.role == Role::kPayload && n.below.empty() && !entries_[n.entry].isFolder) {
        payloads.push_back(n.entry);
      }
    }
  }
  // Sizes first: a file is read for its digest only when another of its size could match.
  std::unordered_map<std::size_t, std::optional<std::uint64_t>> sizes;
  // An unknown size is cached too, so the survey is asked once per entry.
  const auto sizeOf = [&](std::size_t i) -> std::optional<std::uint64_t> {
    const auto it = sizes.find(i);
    if (it != sizes.end()) return it->second;
    std::optional<std::uint64_t> size;
    if (survey_.fileSize) size = survey_.fileSize(entries_[i].name);
    return sizes.emplace(i, size).first->second;
  };
  std::unordered_map<std::uint64_t, std::size_t> namedSizes;  // size: copies named so
  for (const Named& n : named) {
    if (const auto size = sizeOf(n.program)) ++namedSizes[*size];
  }
  std::unordered_map<std::size_t, std::optional<std::string>> digests;
  const auto digestOf = [&](std::size_t i) -> const std::optional<std::string>& {
    const auto it = digests.find(i);
    if (it != digests.end()) return it->second;
    std::optional<std::string> digest = survey_.digest(entries_[i].name);
    return digests.emplace(i, std::move(digest)).first->second;
  };
  // An unknown size or digest counts as different, so a failed read cannot make a clone.
  const auto sameBytes = [&](std::size_t a, std::size_t b) {
    const auto sa = sizeOf(a), sb = sizeOf(b);
    if (!sa || !sb || *sa != *sb) return false;
    // Both references must outlive the second call; inserting into an unordered_map leaves its
    // elements in place.
    const std::optional<std::string>& da = digestOf(a);
    const std::optional<std::string>& db = digestOf(b);
    return da && db && *da == *db;
  };
  std::vector<std::size_t> seeds;
  for (const Named& n : named) {
    const auto size = sizeOf(n.program);
    if (!size) continue;
    std::string why;
    for (const std::size_t p : payloads) {
      if (p != n.program && sameBytes(n.program, p)) {
        why = "The same bytes as what a worm shortcut starts: " + Name(p);
        break;
      }
    }
    // The count includes this program itself, so 2 means one other suspect has its size.
    if (why.empty() && namedSizes[*size] > 1) {
      for (const Named& other : named) {
        // "Game.exe" and "Game.scr" beside one hidden "Game" do not prove each other: the copies
        // must be named after two different hidden entries.
        if (other.hidden != n.hidden && other.program != n.program &&
            sameBytes(n.program, other.program)) {
          why = "The same bytes as " + Name(other.program) + ", named after the hidden " +
                Name(other.hidden);
          break;
        }
      }
    }
    if (why.empty()) continue;
    MakeClone(n.program, n.hidden,
              "A copy of a program named after the hidden entry: " + Name(n.hidden) + "\n" + why);
    seeds.push_back(n.program);
  }
  if (seeds.empty()) return;
  std::unordered_set<std::uint64_t> seedSizes;
  // Seeds got past the size check above, so the optional holds a value.
  for (const std::size_t s : seeds) seedSizes.insert(*sizeOf(s));
  for (const std::size_t i : programs) {
    if (state_[i].clone) continue;
    const auto size = sizeOf(i);
    if (!size || seedSizes.count(*size) == 0) continue;
    for (const std::size_t s : seeds) {
      if (!sameBytes(i, s)) continue;
      Judge(i);
      MakeClone(i, kNone, "The same bytes as the worm's copy: " + Name(s));
      break;
    }
  }
}

// Passing kNone for hidden marks a copy that stands beside no hidden entry, so nothing is offered
// for reveal.
void WormSearch::MakeClone(std::size_t i, std::size_t hidden, std::string why) {
  wormFound_ = true;
  EntryState& state = state_[i];
  state.clone = true;
  cloneWhy_[i] = std::move(why);
  if (hidden == kNone) return;
  EntryState& twin = state_[hidden];
  twin.twin = true;
  // The first entry found to stand in for the hidden one stays the one named in its details.
  if (twin.related == kNone) twin.related = i;
  Offer(hidden, FindingKind::kHiddenTwin);
}

}  // namespace dw::scan::worm_search
