#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/tray_shell.h"
#include "platform/window_proc.h"
#include "platform/windows/tray/notify_icon_record.h"
#include "platform/windows/tray/notify_shell.h"

namespace dw::platform::windows {

// The tray as the Windows shell has it: each call becomes a NOTIFYICONDATA record naming the
// icon's window, and the window is hooked while the icon is in, so the shell's callback messages
// come back as events. No Windows header is needed here.
class NotifyIconTray : public TrayShell {
 public:
  // `window` is the icon's own window; `id` its identifier among that window's icons.
  NotifyIconTray(NotifyShell& shell, WindowProcedures& procedures, WindowHandle window,
                 std::int32_t id = 0)
      : shell_(shell), procedures_(procedures), window_(window), id_(id) {}

  // Hooks the window first, then adds the icon.
  void Add(TrayEvents& events, std::optional<std::uint32_t> icon, const std::string& tip) override;
  void SetIcon(std::uint32_t icon) override;
  void SetTip(const std::string& tip) override;
  void ShowBalloon(const std::string& title, const std::string& text,
                   std::uint32_t milliseconds) override;
  void HideBalloon(std::uint32_t milliseconds) override;
  // Deletes the icon, then unhooks the window.
  void Delete() override;

 private:
  friend MessageResult TrayWindowProc(WindowHandle, std::uint32_t, WParam, LParam);

  // One mouse or balloon message of the shell's callback.
  void HandleTrayMessage(std::int32_t message, std::int32_t id);

  NotifyIconRecord BaseRecord(std::uint32_t flags) const;
  void Send(std::uint32_t message, const NotifyIconRecord& record);

  NotifyShell& shell_;
  WindowProcedures& procedures_;
  WindowHandle window_;
  std::int32_t id_;
  TrayEvents* events_ = nullptr;
};

}  // namespace dw::platform::windows
