#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keep/kept_items.h"
#include "platform/platform_error.h"

namespace dw::fakes {

// A store of kept items in memory for the windows' tests: it lists what it holds, records every
// restore and forget, answers a restore to the original place with `originalPlace`. A restore or
// forget fails with `failure` when that is set, a listing with `listFailure`. The drives of the
// entries in `absent` are not present: a restore to their original place is refused.
class ScriptedKeptItems : public keep::KeptItems {
 public:
  struct RestoreCall {
    std::string id;
    std::optional<std::string> folder;
  };

  std::vector<keep::KeptItem> items;
  std::vector<RestoreCall> restores;
  std::vector<std::string> forgets;
  int lists = 0;
  keep::RestoreOutcome originalPlace = keep::RestoreOutcome::kRestored;
  std::optional<std::string> failure;
  std::optional<std::string> listFailure;
  std::vector<std::string> absent;
  std::string note;  // what every restore tells besides its success

  std::vector<keep::KeptItem> List() override {
    ++lists;
    if (listFailure) throw platform::PlatformError(*listFailure);
    return items;
  }

  keep::RestoreOutcome Restore(const std::string& id, const std::optional<std::string>& folder,
                               platform::WorkProgress* = nullptr) override {
    restores.push_back({id, folder});
    if (failure) throw platform::PlatformError(*failure);
    if (!folder && DriveAbsent(Find(id))) return keep::RestoreOutcome::kDriveAbsent;
    if (!folder) return originalPlace;
    return keep::RestoreOutcome::kRestored;
  }

  std::string RestoreNote() const override { return note; }

  bool DriveAbsent(const keep::KeptItem& item) override {
    return std::find(absent.begin(), absent.end(), item.id) != absent.end();
  }

  keep::KeptItem Find(const std::string& id) const {
    for (const keep::KeptItem& item : items) {
      if (item.id == id) return item;
    }
    return {};
  }

  void Forget(const std::string& id, platform::WorkProgress* = nullptr) override {
    forgets.push_back(id);
    if (failure) throw platform::PlatformError(*failure);
    std::erase_if(items, [&](const keep::KeptItem& item) { return item.id == id; });
  }

  static keep::KeptItem Item(std::string id, std::int64_t keptTime, std::string drive,
                             std::string drivePath, std::int64_t size, bool isFolder = false) {
    keep::KeptItem item;
    item.id = std::move(id);
    item.keptTime = keptTime;
    item.drive = std::move(drive);
    item.drivePath = std::move(drivePath);
    item.size = size;
    item.isFolder = isFolder;
    return item;
  }
};

}  // namespace dw::fakes
