#pragma once

namespace dw::platform {

// Runs the window events that are already waiting, once. Handlers may run nested inside it.
class EventPump {
 public:
  virtual ~EventPump() = default;
  virtual void ProcessPendingEvents() = 0;
};

}  // namespace dw::platform
