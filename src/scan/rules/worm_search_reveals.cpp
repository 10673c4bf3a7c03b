#include "scan/rules/worm_search.h"

#include "scan/readers/file_name_kinds.h"
#include "scan/readers/system_made_names.h"
#include "scan/rules/finding_kinds.h"
#include "scan/rules/threat_rules.h"

namespace dw::scan::worm_search {

namespace {

int Rank(std::optional<FindingKind> kind) {
  return kind ? RowOf(*kind).revealRank : 0;
}
}  // namespace

bool WormSearch::HiddenDocument(std::size_t i) {
  const RootEntry& e = entries_[i];
  const EntryState& state = state_[i];
  if (!e.attributes || !IsSuspiciousAttributeValue(*e.attributes)) return false;
  // Already removed or shown for a stronger reason; or judged by its name alone.
  if (Removed(i) || state.reveal) return false;
  if (HasProgramExtension(e.name) || IsSystemMadeName(e.name)) return false;
  Judge(i);
  return state.documentKind != nullptr;
}

bool WormSearch::HiddenOnWormDrive(std::size_t i) {
  const RootEntry& e = entries_[i];
  if (!e.attributes || !IsSuspiciousAttributeValue(*e.attributes)) return false;
  if (Removed(i) || state_[i].reveal || IsSystemMadeName(e.name) || IsShortcutName(e.name)) {
    return false;
  }
  Judge(i);
  return !state_[i].program;
}

bool WormSearch::Removed(std::size_t i) const {
  const EntryState& state = state_[i];
  return state.wormShortcut || state.payload || state.clone;
}

void WormSearch::Offer(std::size_t i, FindingKind kind) {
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

}  // namespace dw::scan::worm_search
