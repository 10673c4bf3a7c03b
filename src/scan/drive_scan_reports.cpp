/*
 * Hands the scan's findings and actions to the observer as plain fields, when there is one.
 * TellFound describes an entry before anything is done to it, reading from the drive what it can
 * and filling gaps from the survey. The action reports all end in Tell, which also keeps the count
 * of failures, so a failure has to pass through it even when nobody observes.
 */
#include "scan/drive_scan_run.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "scan/rules/finding_kinds.h"

namespace dw::scan {

const char* RuleOf(FindingKind kind) {
  return RowOf(kind).rule;
}

void DriveScan::TellFound(const char* rule, const std::string& name,
                          const std::vector<std::string>& below, bool isFolder, bool removal,
                          const Finding* finding) {
  if (s_.observer == nullptr) return;
  platform::ScanFinding found;
  found.rule = rule;
  // Removal wins over a new name: "rename" is told only for an entry that stays and was given a
  // name, and what is left over is "make-visible".
  found.offers = removal                                             ? "delete"
                 : (finding != nullptr && !finding->newName.empty()) ? "rename"
                                                                     : "make-visible";
  found.path = HostPath(name, below);
  found.shown = ShownForPeople(name, below);
  found.isFolder = isFolder;
  if (finding != nullptr) found.newName = finding->newName;
  // The fields are filled as they are read, so a folder whose facts were read but whose listing
  // throws still reports its attributes, without an item count.
  try {
    const Reached at = Reach(name, below);
    const platform::EntryFacts facts = at.root->Facts(at.leaf);
    found.attributes = facts.attributes;
    if (isFolder) {
      std::size_t total = 0;
      at.root->FolderNames(at.leaf, 0, total);
      found.items = total;
    } else {
      found.size = static_cast<std::uint64_t>(facts.size);
    }
  } catch (const std::exception&) {
    // What could not be read is left out: the finding stands on what was.
  }
  // The survey lists root entries only, so a nested entry gets neither this fallback for its
  // attributes nor shortcut targets. Attributes just read from the drive are kept over the
  // survey's older ones.
  if (below.empty()) {
    for (const RootEntry& entry : survey_.entries) {
      if (entry.name != name) continue;
      if (!found.attributes) found.attributes = entry.attributes;
      if (entry.shortcut && entry.shortcut->readable) {
        found.targets = entry.shortcut->Targets();
        found.arguments = entry.shortcut->arguments;
      }
      break;
    }
  }
  s_.observer->Found(found);
}

void DriveScan::Tell(platform::ScanActionKind kind, const std::string& path,
                     const std::string& shown, std::string reason, std::string keptId,
                     std::string newName) {
  // Counted before the observer is looked at, so the count is the same with and without one.
  if (kind == platform::ScanActionKind::kFailed) ++failed_;
  if (s_.observer == nullptr) return;
  platform::ScanAction action;
  action.kind = kind;
  action.path = path;
  action.shown = shown;
  action.reason = std::move(reason);
  action.keptId = std::move(keptId);
  action.newName = std::move(newName);
  s_.observer->Acted(action);
}

void DriveScan::TellLeft(const std::string& name, const std::vector<std::string>& below,
                         std::string reason) {
  // Tell would return as well, but only after both paths were worked out, which can open folders
  // on the drive. Nothing is lost by leaving early, as kLeft is not counted.
  if (s_.observer == nullptr) return;
  Tell(platform::ScanActionKind::kLeft, HostPath(name, below), ShownForPeople(name, below),
       std::move(reason));
}

// One finding can give two actions: an entry made visible whose rename failed is told as
// kMadeVisible and then as kFailed with the name it should have had. A failed reveal is told
// alone, because no rename is tried after it.
void DriveScan::TellShown(const Finding& f, const std::optional<std::string>& revealFailure,
                          const std::optional<std::string>& renameFailure) {
  const std::string path = HostPath(f.name, {});
  const std::string shown = ShownForPeople(f.name, {});
  if (revealFailure) {
    Tell(platform::ScanActionKind::kFailed, path, shown, *revealFailure);
    return;
  }
  Tell(platform::ScanActionKind::kMadeVisible, path, shown);
  if (f.newName.empty()) return;
  if (renameFailure) {
    Tell(platform::ScanActionKind::kFailed, path, shown, *renameFailure, {}, f.newName);
  } else {
    Tell(platform::ScanActionKind::kRenamed, path, shown, {}, {}, f.newName);
  }
}

}  // namespace dw::scan
