#pragma once

#include "platform/platform_error.h"
#include "platform/root_actions.h"
#include "platform/root_tree_reader.h"
#include "platform/root_view.h"

namespace dw::platform {

// A drive's root folder held open for the whole of one scan: looking at it (RootView), acting on
// its entries (RootActions) and reading an entry whole for a copy (RootTreeReader), all through
// one hold on the same volume. Every entry is reached through this root and the entry's own name
// exactly as the listing gave it; a display path such as "E:\Recycler" is never parsed again to
// find an entry. A caller that only looks or only reads takes the narrower interface.
class OpenedRoot : public RootView, public RootActions, public RootTreeReader {
 public:
  // True while the root is still reachable and is still the very volume that was opened (not
  // another drive mounted in its place). Never throws.
  virtual bool SameVolume() = 0;

  // Lets go of the root so that the drive can be ejected while the user is asked something;
  // nothing may be reached through the root until Retake. Retake holds it again, and throws
  // PlatformError with kDriveReplaced when the root is gone or is another volume now. The
  // fallback holds nothing, so it only checks.
  virtual void Release() {}
  virtual void Retake() {
    if (!SameVolume()) throw PlatformError(kDriveReplaced);
  }
};

}  // namespace dw::platform

// The fallback for file systems that cannot hold a folder open.
#include "platform/path_opened_root.h"  // IWYU pragma: keep
