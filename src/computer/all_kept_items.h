#pragma once

#include "computer/computer_kept.h"
#include "keep/kept_items.h"
#include "platform/computer_system.h"

namespace dw::computer {

// The drive store's kept items and the computer's in one list, newest first: the lists, restore
// and forget take either, telling them apart by the id.
class AllKeptItems : public keep::KeptItems {
 public:
  AllKeptItems(keep::KeptItems& drives, ComputerKept& computer, platform::ComputerSystem& system)
      : drives_(drives), computer_(computer), system_(system) {}

  std::vector<keep::KeptItem> List() override;
  keep::RestoreOutcome Restore(const std::string& id, const std::optional<std::string>& folder,
                               platform::WorkProgress* progress = nullptr) override;
  void Forget(const std::string& id, platform::WorkProgress* progress = nullptr) override;
  bool DriveAbsent(const keep::KeptItem& item) override;
  std::string RestoreNote() const override;

 private:
  keep::KeptItems& drives_;
  ComputerKept& computer_;
  platform::ComputerSystem& system_;
  bool lastWasComputers_ = false;  // whose note the last restore left
};

}  // namespace dw::computer
