#pragma once

#include <deque>
#include <functional>

#include "platform/event_pump.h"

namespace dw::fakes {

// Window events waiting to run: each pass runs the handlers queued before it, nested inside the
// handler that processes them.
class QueuedEventPump : public platform::EventPump {
 public:
  std::deque<std::function<void()>> queue;
  int passes = 0;

  void Post(std::function<void()> handler) { queue.push_back(std::move(handler)); }
  void ProcessPendingEvents() override {
    ++passes;
    auto waiting = std::move(queue);
    queue.clear();
    for (auto& handler : waiting) handler();
  }
};

}  // namespace dw::fakes
