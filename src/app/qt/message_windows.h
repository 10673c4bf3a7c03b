#pragma once

#include <cstdint>
#include <map>

#include "platform/window_proc.h"

namespace dw::app::qt {

// Windows in the Windows sense, for the Linux build: a handle with a message procedure and a
// user-data slot, so the tray hook can subclass a window here as it does on Windows. Messages
// are delivered synchronously on the calling (user-interface) thread.
class MessageWindows : public platform::WindowProcedures {
 public:
  // A new window whose own procedure is `procedure`; handles start at 1 and are never reused.
  platform::WindowHandle Create(platform::WindowProcFunction procedure);
  void Destroy(platform::WindowHandle window);

  platform::WindowProcAddress SetProcedure(platform::WindowHandle window,
                                           platform::WindowProcAddress procedure) override;
  std::intptr_t SetUserData(platform::WindowHandle window, std::intptr_t value) override;
  std::intptr_t UserData(platform::WindowHandle window) override;
  platform::MessageResult CallProcedure(platform::WindowProcAddress procedure,
                                        platform::WindowHandle window, std::uint32_t message,
                                        platform::WParam wParam, platform::LParam lParam) override;
  // A message for a window that does not exist is dropped with the result 0.
  platform::MessageResult Deliver(platform::WindowHandle window, std::uint32_t message,
                                  platform::WParam wParam, platform::LParam lParam) override;

 private:
  struct Window {
    platform::WindowProcAddress procedure = 0;
    std::intptr_t userData = 0;
  };
  Window& At(platform::WindowHandle window);

  std::map<platform::WindowHandle, Window> windows_;
  platform::WindowHandle next_ = 1;
};

}  // namespace dw::app::qt
