#pragma once

#include <windows.h>

#include "platform/event_pump.h"

namespace dw::app::win32 {

// Runs the messages already queued for this thread, with the main window's keyboard navigation.
class MessagePump : public platform::EventPump {
 public:
  explicit MessagePump(HWND dialogWindow) : dialogWindow_(dialogWindow) {}
  void ProcessPendingEvents() override;
  // Dispatches one message the way the main loop does.
  void Dispatch(MSG& message);

 private:
  HWND dialogWindow_;
};

}  // namespace dw::app::win32
