#include "shell/busy_work.h"

namespace dw::shell {

void BusyWork::Run(const std::string& what, const std::string& name,
                   const std::function<void(platform::WorkProgress&)>& work) {
  platform::LongWork& runner = runner_ != nullptr ? *runner_ : inline_;
  ++running_;
  try {
    runner.Run(what, name, work);
  } catch (...) {
    --running_;
    RunDeferredWhenFree();
    throw;
  }
  --running_;
  RunDeferredWhenFree();
}

void BusyWork::Release() {
  --holds_;
  RunDeferredWhenFree();
}

void BusyWork::RunDeferredWhenFree() {
  // Each deferred event may itself run work and defer more; it runs when all is free again.
  while (Free() && !deferred_.empty()) {
    const std::function<void()> next = std::move(deferred_.front());
    deferred_.erase(deferred_.begin());
    next();
  }
}

}  // namespace dw::shell
