#pragma once

#include <cstdint>
#include <string>

#include "desktop/tray_host.h"
#include "platform/tray_shell.h"

namespace dw::desktop {

// The tip a new tray control gets, and the one a stored control without a tip loads.
inline constexpr const char* kDefaultTrayTip = "Dedude Duvire";
// The control's face is always this square, whatever size the host gives it.
inline constexpr int kTrayControlTwips = 510;

// One icon in the notification area: its tip, its balloons and its mouse events.
class cSysTray : private platform::TrayEvents {
 public:
  // Initialize: out of the tray. Without a site the control runs as one its form's code made.
  cSysTray(TrayHost& host, platform::TrayShell& shell, ControlSite* site = nullptr);
  // Terminate: a control in the tray leaves it.
  ~cSysTray() override;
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
  void TrayMouseMove(std::int32_t id) override;
  void TrayMouseDown(std::int16_t button, std::int32_t id) override;
  void TrayMouseUp(std::int16_t button, std::int32_t id) override;
  void TrayDoubleClick(std::int16_t button, std::int32_t id) override;
  void BalloonClosed() override { balloonVisible_ = false; }

  bool UserMode() const { return site_ == nullptr || site_->UserMode(); }
  void Changed(const std::string& name) {
    if (site_ != nullptr) site_->PropertyChanged(name);
  }
  PictureRef OwnPicture() const { return site_ != nullptr ? site_->OwnPicture() : nullptr; }

  TrayHost& host_;
  platform::TrayShell& shell_;
  ControlSite* site_;
  bool inTray_ = false;
  bool iconAdded_ = false;
  bool balloonVisible_ = false;
  std::int32_t onceCounter_ = 0;
  PictureRef trayIcon_;
  std::string trayTip_;
};

}  // namespace dw::desktop
