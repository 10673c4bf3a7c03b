#pragma once

#include <cstdint>

namespace dw::platform {

// Pointer-sized, as on 64-bit Windows: a procedure address or a user-data value cut to 32 bits
// would crash when used.
using WindowHandle = std::uintptr_t;
using WindowProcAddress = std::intptr_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using MessageResult = std::intptr_t;

// The shape of a window procedure. On x86-64 Windows this is a WNDPROC's calling convention,
// so an address of such a function can be installed directly.
using WindowProcFunction = MessageResult (*)(WindowHandle window, std::uint32_t message,
                                             WParam wParam, LParam lParam);

inline WindowProcAddress AddressOf(WindowProcFunction procedure) {
  return reinterpret_cast<WindowProcAddress>(procedure);
}

// Subclassing a window: its message procedure and its user-data slot.
// Windows: SetWindowLongPtrA with GWLP_WNDPROC / GWLP_USERDATA, GetWindowLongPtrA,
// CallWindowProcA and SendMessageA.
class WindowProcedures {
 public:
  virtual ~WindowProcedures() = default;
  // Replaces the window's procedure; returns the previous one.
  virtual WindowProcAddress SetProcedure(WindowHandle window, WindowProcAddress procedure) = 0;
  // Replaces the window's user-data value; returns the previous one.
  virtual std::intptr_t SetUserData(WindowHandle window, std::intptr_t value) = 0;
  virtual std::intptr_t UserData(WindowHandle window) = 0;
  // Calls `procedure` (a value SetProcedure returned) with one message.
  virtual MessageResult CallProcedure(WindowProcAddress procedure, WindowHandle window,
                                      std::uint32_t message, WParam wParam, LParam lParam) = 0;
  // Sends a message to the window's current procedure and returns its result.
  virtual MessageResult Deliver(WindowHandle window, std::uint32_t message, WParam wParam,
                                LParam lParam) = 0;
};

}  // namespace dw::platform
