#include "desktop/tray_window_proc.h"

#include "desktop/sys_tray.h"
#include "platform/notify_shell.h"

namespace dw::desktop {
namespace {

platform::WindowProcAddress oldWindowProc = 0;
platform::WindowProcedures* hookProcedures = nullptr;

}  // namespace

platform::WindowProcAddress OldWindowProc() {
  return oldWindowProc;
}

void InstallTrayHook(platform::WindowProcedures& procedures, platform::WindowHandle window,
                     cSysTray& control) {
  hookProcedures = &procedures;
  oldWindowProc = procedures.SetProcedure(window, platform::AddressOf(&TrayWindowProc));
  procedures.SetUserData(window, reinterpret_cast<std::intptr_t>(&control));
}

void RemoveTrayHook(platform::WindowProcedures& procedures, platform::WindowHandle window) {
  procedures.SetProcedure(window, oldWindowProc);
}

platform::MessageResult TrayWindowProc(platform::WindowHandle window, std::uint32_t message,
                                       platform::WParam wParam, platform::LParam lParam) {
  if (hookProcedures == nullptr) return 0;
  // Keep the procedures and the previous procedure of this call: a handler running below may
  // unhook the window before the message goes on.
  platform::WindowProcedures& procedures = *hookProcedures;
  const platform::WindowProcAddress previous = oldWindowProc;
  if (message == platform::tray::kCallbackMessage) {
    auto* control = reinterpret_cast<cSysTray*>(procedures.UserData(window));
    if (control != nullptr) {
      // The classic callback form: both values fit 32 bits.
      auto trayMessage = static_cast<std::int32_t>(lParam);
      auto id = static_cast<std::int32_t>(wParam);
      control->HandleTrayMessage(trayMessage, id);
    }
  }
  return procedures.CallProcedure(previous, window, message, wParam, lParam);
}

}  // namespace dw::desktop
