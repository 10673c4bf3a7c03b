#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/long_work.h"
#include "platform/opened_root.h"
#include "platform/platform_error.h"

namespace dw::scan {

// What a kept entry was on the drive: the lists say it, and restoring a worm's own part asks
// first, as it lets the worm start again.
enum class KeptKind {
  kRuled,         // removed by the rules for autorun files, worm folders and named files
  kWormShortcut,  // a shortcut that started a worm
  kWormPayload,   // the program such a shortcut started, or the hidden folder holding it
  // What the computer check removed from the computer itself.
  kStartupEntry,     // a value of a start-up key, a Startup shortcut, a task definition
  kComputerProgram,  // a worm's program that was running
  kComputerFile,     // a worm's script or other file
};

// Runs after the user said Yes and before the entry's attributes are cleared: keeps a copy of
// the entry so that a removal confirmed by mistake can be undone. Throws PlatformError with a
// plain reason when no copy could be made; the entry is then left on the drive.
// Thrown by Keep when the entry is not what was asked about (another kind now) or changed while
// its copy was made: the copy would not hold what the removal takes, so the entry must stay,
// with no offer to remove it without a copy. what() says what changed.
class EntryChanged : public platform::PlatformError {
 public:
  using PlatformError::PlatformError;
};

// Thrown by RemoveKept when part of the entry stays because its copy does not hold it (it
// appeared or changed since): an ordinary outcome told in plain words, not a failure.
class PartlyLeft : public platform::PlatformError {
 public:
  using PlatformError::PlatformError;
};

class KeepBeforeRemoval {
 public:
  virtual ~KeepBeforeRemoval() = default;
  // `drivePath` is the entry as the question showed it (for example "E:\Recycler"), `root` the
  // drive root ("E:"), `name` the entry's own name in the opened root.
  // `progress`, when given, hears how far the copy is and may cancel it: a cancelled Keep leaves
  // nothing in the store and throws platform::WorkCancelled.
  virtual void Keep(platform::OpenedRoot& opened, const std::string& root, const std::string& name,
                    const std::string& drivePath, bool isFolder, KeptKind kind,
                    platform::WorkProgress* progress = nullptr) = 0;

  // Removes the last kept entry from the drive as far as its copy holds it: what appeared in it
  // since, or changed, stays, and so do the folders holding that. `beforeEach` as for
  // OpenedRoot::RemoveFolderTreeWithCheck. Throws PlatformError naming what stayed when anything
  // did; RemovalFailed then settles the store's record.
  virtual void RemoveKept(platform::OpenedRoot& opened, const std::string& name,
                          const std::function<void()>& beforeEach) = 0;

  // The store lists only what left the drive. After the last kept entry's removal failed, its
  // copy is forgotten when everything it holds is still on the drive, unchanged (`opened` may
  // tell; a drive that is gone tells nothing and leaves the copy, as part of the entry may have
  // gone), and marked "partly removed", with a note of what stayed, when anything of it went.
  // Entries are told apart by identity, never counted. Throws PlatformError when the store cannot
  // be changed.
  virtual void RemovalFailed(platform::OpenedRoot& opened, const std::string& name) = 0;
  // The last kept entry was never touched after all (its removal did not begin): its copy is
  // forgotten. Throws PlatformError when it cannot be deleted.
  virtual void Unkeep() = 0;
  // The store's id of the entry the last successful Keep made; empty where ids are not known.
  // Within a batch, until it is settled, a handle that Choose takes.
  virtual std::string LastKeptId() const { return {}; }
  // The attribute word the last kept entry had when it was copied; empty where not known.
  virtual std::optional<std::uint32_t> LastKeptAttributes() const { return std::nullopt; }

  // A batch of keeps: the store is looked at once for all of them, and their copies reach the
  // disk together in SettleKeeping, so nothing of the batch may be removed before it returned.
  // A keeper that settles each copy as it is made needs none of these.
  virtual void BeginKeeping() {}
  // Brings every copy of the batch to the disk and gives each its id; a copy that could not be
  // settled is gone from the store, and Choose tells why. Never throws.
  virtual void SettleKeeping() {}
  // Forgets every copy of the batch: none of its entries was touched. Never throws; what could
  // not be deleted is noted in the store's log.
  virtual void DropKeeping() {}
  // Makes the settled copy of `handle` (as LastKeptId gave it after its Keep) the last kept
  // entry, for RemoveKept, RemovalFailed, Unkeep and LastKeptId. Throws PlatformError with the
  // reason when that copy could not be settled; its entry must then stay.
  virtual void Choose(const std::string& /*handle*/) {}
};

// One batch of keeps for as long as it lives: dropped unless settled, whatever ends it.
class KeepingBatch {
 public:
  explicit KeepingBatch(KeepBeforeRemoval* keeper) : keeper_(keeper) {
    if (keeper_ != nullptr) keeper_->BeginKeeping();
  }
  ~KeepingBatch() { Drop(); }
  KeepingBatch(const KeepingBatch&) = delete;
  KeepingBatch& operator=(const KeepingBatch&) = delete;
  void Settle() {
    if (keeper_ != nullptr) keeper_->SettleKeeping();
    keeper_ = nullptr;
  }
  void Drop() {
    if (keeper_ != nullptr) keeper_->DropKeeping();
    keeper_ = nullptr;
  }

 private:
  KeepBeforeRemoval* keeper_;
};

}  // namespace dw::scan
