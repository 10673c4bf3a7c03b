#pragma once

#include <string>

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
  virtual void Keep(platform::OpenedRoot& opened, const std::string& root, const std::string& name,
                    const std::string& drivePath, bool isFolder) = 0;
};

}  // namespace dw::scan
