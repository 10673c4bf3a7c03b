#pragma once

#include <cstdint>
#include <string>

#include "desktop/notify_icon_record.h"
#include "desktop/tray_host.h"
#include "platform/notify_shell.h"
#include "platform/window_proc.h"

namespace dw::desktop {

// The tip a new tray control gets, and the one a stored control without a tip loads.
inline constexpr const char* kDefaultTrayTip = "Dedude Duvire";
// The control's face is always this square, whatever size the host gives it.
inline constexpr int kTrayControlTwips = 510;

// One icon in the notification area: its tip, its balloons and its mouse events. The control
// names its host's window in every record and hooks that window to receive the shell's
// callback messages while it is in the tray.
class cSysTray {
 public:
  // Initialize: out of the tray, icon identifier 0, the host's window taken.
  cSysTray(TrayHost& host, platform::NotifyShell& shell, platform::WindowProcedures& procedures);
  // Terminate: a control in the tray leaves it, and its window is unhooked.
  ~cSysTray();
  cSysTray(const cSysTray&) = delete;
  cSysTray& operator=(const cSysTray&) = delete;

  void SetTrayIcon(const PictureRef& icon);
  PictureRef TrayIcon() const { return trayIcon_; }
  void SetTrayTip(const std::string& tip);
  const std::string& TrayTip() const { return trayTip_; }
  // The control's standard text property is its tip.
  void SetText(const std::string& text) { SetTrayTip(text); }
  const std::string& Text() const { return trayTip_; }
  void SetInTray(bool show);
  bool InTray() const { return inTray_; }

  // Shows a balloon from the icon. With a positive `ShowTimer` it waits, keeping the window
  // live, until the shell reports the balloon closed or the seconds have passed, and takes a
  // balloon still up down. Throws std::overflow_error when the seconds do not fit 32-bit
  // milliseconds; nothing is sent then.
  void ShowBalloon(const std::string& Tip, const std::string& sTitle, std::int32_t ShowTimer = 0,
                   bool ShowOnce = false);

  // Host lifecycle.
  void InitProperties();
  void ReadProperties(PropertyBag& bag);
  void WriteProperties(PropertyBag& bag);
  void Resize();
  void Terminate();

  // Whether the icon really went into the tray (it does not at design time).
  bool IconAdded() const { return iconAdded_; }
  bool BalloonVisible() const { return balloonVisible_; }

 private:
  friend platform::MessageResult TrayWindowProc(platform::WindowHandle, std::uint32_t,
                                                platform::WParam, platform::LParam);

  void AddTrayIcon(platform::WindowHandle window, std::int32_t id, const std::string& tip,
                   const PictureRef& icon);
  void RemoveTrayIcon(platform::WindowHandle window, std::int32_t id);
  void HandleTrayMessage(std::int32_t& message, std::int32_t& id);

  NotifyIconRecord BaseRecord(std::uint32_t flags) const;
  void Send(std::uint32_t message, const NotifyIconRecord& record);

  TrayHost& host_;
  platform::NotifyShell& shell_;
  platform::WindowProcedures& procedures_;
  platform::WindowHandle window_;
  std::int32_t id_ = 0;
  bool inTray_ = false;
  bool iconAdded_ = false;
  bool balloonVisible_ = false;
  std::int32_t onceCounter_ = 0;
  PictureRef trayIcon_;
  std::string trayTip_;
};

}  // namespace dw::desktop
