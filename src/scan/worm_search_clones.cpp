/*
 * Looks for worm copies among the root's program files in two passes: first those named after a
 * hidden entry, then those with the same bytes as one found first. MakeClone records each hit with
 * its reason, which the findings later print, and sets the worm-found flag. Judge supplies the
 * heads for both passes and reads a file only once.
 */
#include "scan/worm_search.h"

#include <exception>

#include "scan/document_magic.h"
#include "scan/name_folding.h"
#include "scan/system_made_names.h"

namespace dw::scan::worm_search {

namespace {

// Copies of a worm's program are compared whole up to this size.
constexpr std::size_t kMostCompared = 64u << 20;

bool IsCloneExtension(std::string_view name) {
  for (const std::string_view ext : {".exe", ".scr", ".com", ".pif"}) {
    if (EndsWithIgnoringCase(name, ext)) return true;
  }
  return false;
}

}  // namespace

void WormSearch::FindClones() {
  std::vector<std::size_t> programs;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const RootEntry& e = entries_[i];
    if (!e.isFolder && IsCloneExtension(e.name)) programs.push_back(i);
  }
  if (programs.empty()) return;
  std::vector<std::size_t> clones;
  for (const std::size_t i : programs) {
    const std::string_view name = index_.Folded(i);
    // All four extensions are four characters long, so "Photos.exe" looks up "Photos".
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
  // Hits of the second pass are not added to clones: a further copy equals the first one too, and
  // wholes stays matched to clones by index.
  for (const std::size_t c : clones) wholes.push_back(Whole(c));
  for (const std::size_t i : programs) {
    if (state_[i].clone) continue;
    Judge(i);
    for (std::size_t k = 0; k < clones.size(); ++k) {
      if (state_[clones[k]].head != state_[i].head) continue;
      const std::optional<std::string> whole = Whole(i);
      // A file that could not be read whole never counts as a copy.
      if (!whole || !wholes[k] || *whole != *wholes[k]) continue;
      MakeClone(i, kNone, "The same bytes as the worm's copy: " + Name(clones[k]));
      break;
    }
  }
}

std::optional<std::string> WormSearch::Whole(std::size_t i) {
  try {
    return survey_.readHead({entries_[i].name}, kMostCompared);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void WormSearch::MakeClone(std::size_t i, std::size_t hidden, std::string why) {
  wormFound_ = true;
  EntryState& state = state_[i];
  state.clone = true;
  cloneWhy_[i] = std::move(why);
  // A same-bytes copy brings no hidden entry with it, so nothing is offered.
  if (hidden == kNone) return;
  EntryState& twin = state_[hidden];
  twin.twin = true;
  if (twin.related == kNone) twin.related = i;
  Offer(hidden, FindingKind::kHiddenTwin);
}

}  // namespace dw::scan::worm_search
