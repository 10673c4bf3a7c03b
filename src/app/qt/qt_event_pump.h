#pragma once

#include "platform/event_pump.h"

namespace dw::app::qt {

// Runs Qt's waiting events once. A pass that finds nothing waiting rests for a moment or until
// input arrives, so a caller that waits by pumping (the balloon's few seconds) does not spin.
class QtEventPump : public platform::EventPump {
 public:
  void ProcessPendingEvents() override;
};

}  // namespace dw::app::qt
