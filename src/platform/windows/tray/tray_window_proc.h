#pragma once

#include <cstdint>

#include "platform/window_proc.h"

namespace dw::platform::windows {

class NotifyIconTray;

// The procedure the hooked window had before the hook. One value for the whole program, so at
// most one tray control may be in the tray at a time.
platform::WindowProcAddress OldWindowProc();

// Puts TrayWindowProc on `window`, keeping the window's procedure in OldWindowProc, and stores
// the tray's address in the window's user-data slot. The slot does not own the tray.
void InstallTrayHook(platform::WindowProcedures& procedures, platform::WindowHandle window,
                     NotifyIconTray& tray);
// Gives the window back its previous procedure. The user-data slot is left as it is.
void RemoveTrayHook(platform::WindowProcedures& procedures, platform::WindowHandle window);

// Hands each tray callback message to the tray (lParam as the message, wParam as the icon
// identifier) and then passes every message on to the previous procedure, returning its result.
platform::MessageResult TrayWindowProc(platform::WindowHandle window, std::uint32_t message,
                                       platform::WParam wParam, platform::LParam lParam);

}  // namespace dw::platform::windows
