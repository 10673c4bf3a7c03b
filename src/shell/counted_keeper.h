#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "scan/keep_before_removal.h"

namespace dw::shell {

// Passes everything on to the keeper and counts the copies it made and still holds, so that
// the window can say after a scan where they are restored.
class CountedKeeper : public scan::KeepBeforeRemoval {
 public:
  explicit CountedKeeper(scan::KeepBeforeRemoval& keeper) : keeper_(keeper) {}

  void Keep(platform::OpenedRoot& opened, const std::string& root, const std::string& name,
            const std::string& drivePath, bool isFolder, scan::KeptKind kind,
            platform::WorkProgress* progress = nullptr) override {
    keeper_.Keep(opened, root, name, drivePath, isFolder, kind, progress);
    ++kept_;
    ++batch_;
  }
  void RemoveKept(platform::OpenedRoot& opened, const std::string& name,
                  const std::function<void()>& beforeEach) override {
    keeper_.RemoveKept(opened, name, beforeEach);
  }
  void RemovalFailed(platform::OpenedRoot& opened, const std::string& name) override {
    keeper_.RemovalFailed(opened, name);
  }
  void Unkeep() override {
    keeper_.Unkeep();
    if (kept_ > 0) --kept_;
  }
  std::string LastKeptId() const override { return keeper_.LastKeptId(); }
  std::optional<std::uint32_t> LastKeptAttributes() const override {
    return keeper_.LastKeptAttributes();
  }
  void BeginKeeping() override {
    keeper_.BeginKeeping();
    batch_ = 0;
  }
  void SettleKeeping() override { keeper_.SettleKeeping(); }
  void DropKeeping() override {
    keeper_.DropKeeping();
    kept_ -= std::min(kept_, batch_);
    batch_ = 0;
  }
  void Choose(const std::string& handle) override {
    try {
      keeper_.Choose(handle);
    } catch (...) {
      if (kept_ > 0) --kept_;  // that copy could not be settled
      throw;
    }
  }

  std::size_t Kept() const { return kept_; }
  void Reset() { kept_ = 0; }

 private:
  scan::KeepBeforeRemoval& keeper_;
  std::size_t kept_ = 0;
  std::size_t batch_ = 0;  // of kept_, those of the batch not settled yet
};

}  // namespace dw::shell
