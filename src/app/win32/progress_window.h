#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "platform/long_work.h"

namespace dw::app::win32 {

// The window class the tests find the progress window by.
inline constexpr wchar_t kProgressWindowClass[] = L"DriveWardenProgress";
// Its controls' ids.
inline constexpr int kProgressWhatId = 801;
inline constexpr int kProgressNameId = 802;
inline constexpr int kProgressBarId = 803;
inline constexpr int kProgressCountId = 804;

// The window shown while long file work runs: what is done, to which entry, a progress bar
// control, how far it is, and Cancel. Escape and the close box press Cancel; the window stays
// until the work ends.
class ProgressWindow {
 public:
  ProgressWindow(HINSTANCE instance, HWND owner, const std::string& name,
                 std::function<void()> onCancel);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  void Update(const platform::SharedProgress& progress);
  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Cancel();

  std::function<void()> onCancel_;
  HWND window_ = nullptr;
  HWND what_ = nullptr, name_ = nullptr, bar_ = nullptr, count_ = nullptr, cancel_ = nullptr;
  HFONT font_ = nullptr;
  bool marquee_ = false;
};

}  // namespace dw::app::win32
