/*
 * Forwards window procedure, user data and message calls to the ANSI forms of the Win32 functions,
 * turning the portable handle types into Windows ones on the way.
 */
#include "platform/windows/windows_window_procedures.h"

#include <windows.h>

namespace dw::platform::windows {

namespace {
HWND Hwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(window);
}
}  // namespace

WindowProcAddress WindowsWindowProcedures::SetProcedure(WindowHandle window,
                                                        WindowProcAddress procedure) {
  // Returns the procedure that was in place before, which the caller needs for passing messages on
  // and for putting it back.
  return SetWindowLongPtrA(Hwnd(window), GWLP_WNDPROC, procedure);
}

std::intptr_t WindowsWindowProcedures::SetUserData(WindowHandle window, std::intptr_t value) {
  return SetWindowLongPtrA(Hwnd(window), GWLP_USERDATA, value);
}

std::intptr_t WindowsWindowProcedures::UserData(WindowHandle window) {
  return GetWindowLongPtrA(Hwnd(window), GWLP_USERDATA);
}

MessageResult WindowsWindowProcedures::CallProcedure(WindowProcAddress procedure,
                                                     WindowHandle window, std::uint32_t message,
                                                     WParam wParam, LParam lParam) {
  // The earlier procedure may be a special handle instead of a real address, so it must go through
  // CallWindowProcA and not be called directly.
  return CallWindowProcA(reinterpret_cast<WNDPROC>(procedure), Hwnd(window), message, wParam,
                         lParam);
}

MessageResult WindowsWindowProcedures::Deliver(WindowHandle window, std::uint32_t message,
                                               WParam wParam, LParam lParam) {
  // SendMessageA returns only after the window has handled the message, so its result can be
  // passed back.
  return SendMessageA(Hwnd(window), message, wParam, lParam);
}

}  // namespace dw::platform::windows
