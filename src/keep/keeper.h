#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  std::string LastKeptId() const override { return lastHandle_.empty() ? lastId_ : lastHandle_; }
  std::optional<std::uint32_t> LastKeptAttributes() const override {
    if (lastId_.empty()) return std::nullopt;
    return lastAttributes_;
  }

  void BeginKeeping() override;
  void SettleKeeping() override;
  void DropKeeping() override;
  void Choose(const std::string& handle) override;

 private:
  // A complete copy waiting in the batch's incoming folder for the disk, then under its id.
  struct Pending {
    std::string handle;    // its folder's name in the batch's incoming folder
    std::string incoming;  // its path, then the path under its id
    std::optional<platform::KeptIdentities> identities;
    std::string drivePath;
    std::optional<std::uint32_t> attributes;  // the entry's, as the walk read them
    std::string id;
    std::optional<std::string> failure;
  };

  // Makes the store's folder, clears what cut-short copies left and finds the highest id, with
  // one listing; once for a batch, once for a keep outside one.
  void LookAtStore();
  std::optional<platform::DrivePlace> PlaceOf(const std::string& root);
  // Brings the copies to the disk and names them: one flush for their content, one for their
  // names, however many there are.
  void Settle(std::vector<Pending*> copies);
  std::string PlaceUnderNewId(const std::string& incoming);
  void Forget(Pending& copy);
  // The folder the batch's copies are written in, made and held on the first keep; its name
  // marks it as no kept item, so the store never lists it and the next look clears what a kill
  // left of it.
  std::string BatchFolder(std::int64_t now);
  void EndBatchFolder();

  StoreServices s_;
  bool batching_ = false;
  bool looked_ = false;
  std::uint64_t highestId_ = 0;
  std::map<std::string, std::optional<platform::DrivePlace>> places_;  // for one batch
  std::vector<std::unique_ptr<Pending>> batch_;
  std::string batchFolder_;
  std::unique_ptr<platform::FolderHold> batchHold_;
  std::string lastHandle_;
  std::string lastId_;
  // Who each item of the last kept entry is, as its copy holds it; empty when the drive could
  // not tell.
  std::optional<platform::KeptIdentities> lastKept_;
  std::string lastDrivePath_;
  std::optional<std::uint32_t> lastAttributes_;
};

}  // namespace dw::keep
