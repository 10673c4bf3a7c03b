/*
 * Declares the Windows form of the window procedure interface, which keeps no state of its own. A
 * subclass is put in place with SetProcedure, and messages it does not handle go to the returned
 * earlier procedure through CallProcedure.
 */
#pragma once

#include "platform/window_proc.h"

namespace dw::platform::windows {

// Subclassing through the narrow window calls, as the tray hook expects.
class WindowsWindowProcedures : public WindowProcedures {
 public:
  WindowProcAddress SetProcedure(WindowHandle window, WindowProcAddress procedure) override;
  std::intptr_t SetUserData(WindowHandle window, std::intptr_t value) override;
  std::intptr_t UserData(WindowHandle window) override;
  MessageResult CallProcedure(WindowProcAddress procedure, WindowHandle window,
                              std::uint32_t message, WParam wParam, LParam lParam) override;
  MessageResult Deliver(WindowHandle window, std::uint32_t message, WParam wParam,
                        LParam lParam) override;
};

}  // namespace dw::platform::windows
