#include "platform/windows/tray/tray_window_proc.h"

#include "platform/windows/tray/notify_icon_tray.h"
#include "platform/windows/tray/notify_shell.h"

namespace dw::platform::windows {
namespace {

platform::WindowProcAddress oldWindowProc = 0;
platform::WindowProcedures* hookProcedures = nullptr;

}  // namespace

platform::WindowProcAddress OldWindowProc() {
  return oldWindowProc;
}

void InstallTrayHook(platform::WindowProcedures& procedures, platform::WindowHandle window,
                     NotifyIconTray& tray) {
  hookProcedures = &procedures;
  oldWindowProc = procedures.SetProcedure(window, platform::AddressOf(&TrayWindowProc));
  procedures.SetUserData(window, reinterpret_cast<std::intptr_t>(&tray));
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
    auto* receiver = reinterpret_cast<NotifyIconTray*>(procedures.UserData(window));
    if (receiver != nullptr) {
      // The classic callback form: both values fit 32 bits.
      receiver->HandleTrayMessage(static_cast<std::int32_t>(lParam),
                                  static_cast<std::int32_t>(wParam));
    }
  }
  return procedures.CallProcedure(previous, window, message, wParam, lParam);
}

}  // namespace dw::platform::windows
