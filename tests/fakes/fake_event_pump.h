#pragma once

#include <functional>
#include <utility>

#include "platform/event_pump.h"

namespace dw::fakes {

// Counts the passes over pending events and runs a test's queued handler in them.
class FakeEventPump : public platform::EventPump {
 public:
  int passes = 0;
  std::function<void()> pending;  // runs once, at the next pass

  void ProcessPendingEvents() override {
    ++passes;
    if (pending) {
      auto handler = std::move(pending);
      pending = nullptr;
      handler();
    }
  }
};

}  // namespace dw::fakes
