#pragma once

#include <QCoreApplication>

#include "platform/event_pump.h"

namespace dw::app::qt {

// Runs Qt's waiting events once.
class QtEventPump : public platform::EventPump {
 public:
  void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
};

}  // namespace dw::app::qt
