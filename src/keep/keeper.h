#pragma once

#include <optional>
#include <string>

#include "keep/store_services.h"
#include "scan/keep_before_removal.h"

namespace dw::keep {

// Keeps a copy of a confirmed entry in the store before the scan removes it. The copy is
// written into a folder of its own that gets its id only once it is complete; when any part of
// it cannot be made, nothing is left in the store and Keep throws PlatformError with the reason.
class Keeper : public scan::KeepBeforeRemoval {
 public:
  explicit Keeper(StoreServices services) : s_(std::move(services)) {}

  // Tells `progress` the bytes to copy, then those copied; a cancel removes the partial copy and
  // throws WorkCancelled.
  void Keep(platform::OpenedRoot& opened, const std::string& root, const std::string& name,
            const std::string& drivePath, bool isFolder, scan::KeptKind kind,
            platform::WorkProgress* progress = nullptr) override;

  void RemoveKept(platform::OpenedRoot& opened, const std::string& name,
                  const std::function<void()>& beforeEach) override;
  void RemovalFailed(platform::OpenedRoot& opened, const std::string& name) override;
  void Unkeep() override;

  // The id of the entry the last successful Keep made.
  const std::string& LastId() const { return lastId_; }
  std::string LastKeptId() const override { return lastId_; }

 private:
  StoreServices s_;
  std::string lastId_;
  // Who each item of the last kept entry is, as its copy holds it; empty when the drive could
  // not tell.
  std::optional<platform::KeptIdentities> lastKept_;
  std::string lastDrivePath_;
};

}  // namespace dw::keep
