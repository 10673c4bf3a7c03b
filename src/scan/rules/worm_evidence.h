#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scan/rules/root_survey.h"

namespace dw::scan {

// What a finding is, and so what it offers: the first two are removed, the rest made visible
// (hidden and system cleared), a blank-named folder also renamed.
enum class FindingKind {
  kWormShortcut,  // a root shortcut that starts a worm from this drive
  // What a worm shortcut starts here (also inside the owner's folder), a root folder holding
  // nothing but the worm's, or a copy of the worm's program named after a hidden entry.
  kWormPayload,
  kHiddenTwin,    // the owner's entry a worm shortcut or program copy stands in for
  kOpenedByWorm,  // the owner's entry a worm shortcut opens after starting the worm
  kBlankFolder,   // a hidden folder whose name shows as nothing; gets a readable name
  // Another hidden entry on a drive where a worm was found: a hidden + system folder, a folder
  // holding the worm's file among the owner's, a file with the worms' attribute values.
  kHiddenSystemFolder,
  kHiddenDocument,  // a document the worms' attribute values hid, not deleted but shown
  // A new kind goes after the last and takes its row in finding_kinds.cpp, whose check names
  // the last kind.
};

bool IsRemoval(FindingKind kind);

struct Finding {
  FindingKind kind = FindingKind::kWormShortcut;
  std::string name;  // the root entry's name as stored
  // For a worm's file inside the root folder `name`: the stored names below it, down to the
  // file. Empty for the root entry itself.
  std::vector<std::string> below;
  bool isFolder = false;  // of the entry the finding is about
  std::string newName;    // kBlankFolder: the readable name it is offered
  // The facts behind the finding, for the details of its question: lines ending in "\n",
  // drive texts escaped (escaped_text.h).
  std::string details;
};

// The entry's path below the root as the questions show it, parts joined with "\\"; not
// escaped.
std::string FindingPath(const Finding& finding);

// The findings about one drive root, in the order they are asked: worm shortcuts, then
// payloads, then what is to be made visible, each group in listing order. Every entry appears
// at most once, and nothing offered for removal is also offered to be made visible.
class WormEvidence {
 public:
  WormEvidence() = default;
  explicit WormEvidence(std::vector<Finding> findings);

  const std::vector<Finding>& Findings() const { return findings_; }
  // True when a worm shortcut or a copy of a worm's program was found.
  bool WormFound() const { return wormFound_; }
  // The finding about the root entry of this name as stored (not about a file inside it), or
  // nullptr.
  const Finding* FindingFor(const std::string& name) const;
  // True when the root file is to be made visible: the older attribute rule then does not
  // offer to delete it.
  bool RevealInsteadOfDelete(const std::string& name) const;
  // True when the root folder is the owner's, shown rather than deleted by the older folder
  // rules: a worm shortcut stands in for it or opens it, or it holds the worm's file among the
  // owner's.
  bool OwnersFolder(const std::string& name) const;

 private:
  std::vector<Finding> findings_;
  std::unordered_map<std::string, std::size_t> byName_;
  std::unordered_set<std::string> ownersFolders_;  // root folders a worm's file is taken from
  bool wormFound_ = false;
};

// The rules against shortcut worms, applied to one look at a root. Reads the heads of the root
// files it must judge by content (files a worm shortcut names, files with the worms' attribute
// values) and asks `exists` only for paths inside root folders. Lets what the survey's callbacks
// throw reach the caller.
WormEvidence FindWormEvidence(const RootSurvey& survey);

}  // namespace dw::scan
