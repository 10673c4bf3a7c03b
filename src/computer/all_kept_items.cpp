/*
 * Puts two stores of kept items behind one interface, sending each restore and forget to the store
 * its id belongs to.
 */
#include "computer/all_kept_items.h"

#include <algorithm>

namespace dw::computer {

namespace {
// An empty id counts as the drives'.
bool IsComputers(const std::string& id) {
  return !id.empty() && id[0] == kComputerIdMark;
}
}  // namespace

std::vector<keep::KeptItem> AllKeptItems::List() {
  std::vector<keep::KeptItem> items = drives_.List();
  for (keep::KeptItem& item : computer_.List()) items.push_back(std::move(item));
  // Stable, so items kept at the same time stay in the order they were added, the drives' first:
  // drive 5, computer 7, computer 5 become computer 7, drive 5, computer 5.
  std::stable_sort(
      items.begin(), items.end(),
      [](const keep::KeptItem& a, const keep::KeptItem& b) { return a.keptTime > b.keptTime; });
  return items;
}

keep::RestoreOutcome AllKeptItems::Restore(const std::string& id,
                                           const std::optional<std::string>& folder,
                                           platform::WorkProgress* progress) {
  // Set before the restore runs, so RestoreNote answers for the right store even when the restore
  // throws.
  lastWasComputers_ = IsComputers(id);
  if (lastWasComputers_) return computer_.Restore(id, folder, system_);
  return drives_.Restore(id, folder, progress);
}

bool AllKeptItems::DriveAbsent(const keep::KeptItem& item) {
  // The computer's own items have no drive to be absent.
  return !IsComputers(item.id) && drives_.DriveAbsent(item);
}

std::string AllKeptItems::RestoreNote() const {
  return lastWasComputers_ ? std::string() : drives_.RestoreNote();
}

void AllKeptItems::Forget(const std::string& id, platform::WorkProgress* progress) {
  if (IsComputers(id)) {
    computer_.Forget(id);
  } else {
    drives_.Forget(id, progress);
  }
}

}  // namespace dw::computer
