#pragma once

#include "platform/controls.h"

namespace dw::drives {

// Shows the hourglass while a drive walk runs and the default pointer when it ends, also when
// it ends by a failure, so a failed walk never leaves the window looking busy.
class BusyPointer {
 public:
  explicit BusyPointer(platform::PointerControl& pointer) : pointer_(pointer) {
    pointer_.SetPointer(platform::PointerShape::kHourglass);
  }
  ~BusyPointer() { pointer_.SetPointer(platform::PointerShape::kDefault); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  platform::PointerControl& pointer_;
};

}  // namespace dw::drives
