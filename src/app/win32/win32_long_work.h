#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "app/win32/progress_window.h"
#include "platform/long_work.h"

namespace dw::app::win32 {

// Runs file work on a thread of its own while the window's thread runs a message loop: the
// windows keep painting, and every window of the program is disabled until the work ends, so
// clicks and keys meanwhile are dropped, never replayed. After `showAfterMs` the progress window
// appears over the active window.
class Win32LongWork : public platform::LongWork {
 public:
  explicit Win32LongWork(HINSTANCE instance, DWORD showAfterMs = 500)
      : instance_(instance), showAfterMs_(showAfterMs) {}

  void Run(const std::string& what, const std::string& name,
           const std::function<void(platform::WorkProgress&)>& work) override;

  void SetShowAfter(DWORD showAfterMs) { showAfterMs_ = showAfterMs; }
  // Called with the message loop's progress window each time it is updated; for tests.
  void OnTick(std::function<void(HWND progressWindow)> tick) { tick_ = std::move(tick); }
  HWND Shown() const { return shown_; }

 private:
  HINSTANCE instance_;
  DWORD showAfterMs_;
  std::function<void(HWND)> tick_;
  HWND shown_ = nullptr;
};

}  // namespace dw::app::win32
