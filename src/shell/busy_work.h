#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/long_work.h"

namespace dw::shell {

// The main window's long-work runner: the front end's, with a count of the work running so that
// the window starts nothing new meanwhile. What the window was told while busy (a drive came or
// went) waits here until the window is free again.
class BusyWork : public platform::LongWork {
 public:
  // `runner`: the front end's; none runs the work on the calling thread.
  explicit BusyWork(platform::LongWork* runner) : runner_(runner) {}

  void Run(const std::string& what, const std::string& name,
           const std::function<void(platform::WorkProgress&)>& work) override;

  // True while work runs: the window then starts nothing new.
  bool Running() const { return running_ > 0; }
  // Runs `later` once no work runs and nothing holds the window.
  void Defer(std::function<void()> later) { deferred_.push_back(std::move(later)); }

  // A scan holds what was deferred until its end: a drive that arrived during a removal is
  // scanned after the scan, not in the middle of it.
  void Hold() { ++holds_; }
  void Release();

 private:
  bool Free() const { return running_ == 0 && holds_ == 0; }
  void RunDeferredWhenFree();

  platform::LongWork* runner_;
  platform::InlineWork inline_;
  int running_ = 0;
  int holds_ = 0;
  std::vector<std::function<void()>> deferred_;
};

}  // namespace dw::shell
