#pragma once

#include <string>

#include "platform/long_work.h"
#include "platform/opened_root.h"

namespace dw::scan {

// Runs after the user said Yes and before the entry's attributes are cleared: keeps a copy of
// the entry so that a removal confirmed by mistake can be undone. Throws PlatformError with a
// plain reason when no copy could be made; the entry is then left on the drive.
class KeepBeforeRemoval {
 public:
  virtual ~KeepBeforeRemoval() = default;
  // `drivePath` is the entry as the question showed it (for example "E:\Recycler"), `root` the
  // drive root ("E:"), `name` the entry's own name in the opened root.
  // `progress`, when given, hears how far the copy is and may cancel it: a cancelled Keep leaves
  // nothing in the store and throws platform::WorkCancelled.
  virtual void Keep(platform::OpenedRoot& opened, const std::string& root, const std::string& name,
                    const std::string& drivePath, bool isFolder,
                    platform::WorkProgress* progress = nullptr) = 0;

  // The store lists only what left the drive. After the last kept entry's removal failed, its
  // copy is forgotten when the entry is still whole on the drive (`opened` may tell; a drive that
  // is gone tells nothing and leaves the copy, as part of the entry may have gone), and marked
  // "partly removed" when only some of it went. Throws PlatformError when the store cannot be
  // changed.
  virtual void RemovalFailed(platform::OpenedRoot& opened, const std::string& name) = 0;
  // The last kept entry was never touched after all (its removal did not begin): its copy is
  // forgotten. Throws PlatformError when it cannot be deleted.
  virtual void Unkeep() = 0;
};

}  // namespace dw::scan
