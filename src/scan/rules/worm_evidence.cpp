/*
 * Runs the worm search over one root and wraps its findings for lookup by name. Run first examines
 * the readable shortcuts, then decides which are a worm's, and only then offers hidden entries to
 * be shown. WormEvidence indexes the finished list once in its constructor, and its questions are
 * answered from that index.
 */
#include "scan/rules/worm_evidence.h"

#include <string>
#include <utility>
#include <vector>

#include "scan/readers/blank_names.h"
#include "scan/rules/finding_kinds.h"
#include "scan/rules/worm_search.h"

namespace dw::scan {

namespace worm_search {

std::string Joined(const std::string& first, const std::vector<std::string>& below) {
  std::string path = first;
  for (const std::string& part : below) path += "\\" + part;
  return path;
}

WormEvidence WormSearch::Run() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const RootEntry& e = entries_[i];
    if (!e.isFolder && e.shortcut && e.shortcut->readable) Examine(i);
  }
  for (Candidate& c : candidates_) Classify(c);
  Decide();
  // Clones come before Spread, which also follows shortcuts that start a copy of the worm's
  // program. Marking waits until Spread has settled which candidates are worms.
  FindClones();
  Spread();
  for (Candidate& c : candidates_) {
    if (c.worm) Mark(c);
  }
  JudgeFolders();
  const bool worm = wormFound_;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const RootEntry& e = entries_[i];
    if (e.isFolder) {
      // Needs no worm on the drive, unlike the offer below. A folder may get both, and Offer keeps
      // the stronger reason.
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

}  // namespace worm_search

using worm_search::Joined;
using worm_search::WormSearch;

std::string FindingPath(const Finding& finding) {
  return Joined(finding.name, finding.below);
}

bool IsRemoval(FindingKind kind) {
  return RowOf(kind).removes;
}

WormEvidence::WormEvidence(std::vector<Finding> findings) : findings_(std::move(findings)) {
  // The index holds positions, not pointers, so it stays right when the object is copied or moved.
  byName_.reserve(findings_.size());
  for (std::size_t i = 0; i < findings_.size(); ++i) {
    const Finding& f = findings_[i];
    if (f.below.empty()) byName_.try_emplace(f.name, i);
    // A payload inside a folder does not count by itself; a worm shortcut or a payload at the root
    // does.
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
