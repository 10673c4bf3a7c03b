#include "desktop/sys_tray.h"

#include <limits>
#include <optional>
#include <stdexcept>

namespace dw::desktop {
namespace {

bool IsIcon(const PictureRef& picture) {
  return picture != nullptr && picture->type == PictureType::kIcon;
}

}  // namespace

cSysTray::cSysTray(TrayHost& host, platform::TrayShell& shell, ControlSite* site)
    : host_(host), shell_(shell), site_(site) {}

cSysTray::~cSysTray() {
  // The shell reports to this object while the icon is in: it must leave before this memory goes.
  Terminate();
}

void cSysTray::SetTrayIcon(const PictureRef& icon) {
  if (!IsIcon(icon)) return;
  if (iconAdded_) shell_.SetIcon(icon->handle);
  trayIcon_ = icon;
  if (site_ != nullptr) site_->SetOwnPicture(icon);
  Changed("TrayIcon");
}

void cSysTray::SetTrayTip(const std::string& tip) {
  if (iconAdded_) shell_.SetTip(tip);
  trayTip_ = tip;
  Changed("TrayTip");
}

void cSysTray::SetInTray(bool show) {
  if (show == inTray_) return;
  if (show) {
    if (UserMode()) {
      shell_.Add(
          *this,
          trayIcon_ != nullptr ? std::optional<std::uint32_t>(trayIcon_->handle) : std::nullopt,
          trayTip_);
      iconAdded_ = true;
    }
  } else if (iconAdded_) {
    shell_.Delete();
    iconAdded_ = false;
  }
  inTray_ = show;
  Changed("InTray");
}

void cSysTray::ShowBalloon(const std::string& Tip, const std::string& sTitle,
                           std::int32_t ShowTimer, bool ShowOnce) {
  if (ShowOnce && onceCounter_ >= 1) return;

  std::uint32_t milliseconds = 0;
  if (ShowTimer > 0) {
    if (ShowTimer > std::numeric_limits<std::int32_t>::max() / 1000) {
      throw std::overflow_error("Overflow");
    }
    milliseconds = static_cast<std::uint32_t>(ShowTimer * 1000);
  }

  shell_.ShowBalloon(sTitle, Tip, milliseconds);
  balloonVisible_ = true;
  if (ShowOnce) ++onceCounter_;
  if (ShowTimer <= 0) return;

  // The window stays live while the balloon is up: the shell's balloon reports, tray clicks and
  // other handlers (a second balloon included) run inside this loop.
  platform::Clock& clock = host_.SecondsClock();
  const double start = clock.Seconds();
  while (balloonVisible_ && clock.Seconds() - start < ShowTimer) {
    host_.Pump().ProcessPendingEvents();
  }

  if (balloonVisible_) shell_.HideBalloon(milliseconds);
}

// The form's handlers take their arguments by reference.
void cSysTray::TrayMouseMove(std::int32_t id) {
  host_.RaiseMouseMove(id);
}

void cSysTray::TrayMouseDown(std::int16_t button, std::int32_t id) {
  host_.RaiseMouseDown(button, id);
}

void cSysTray::TrayMouseUp(std::int16_t button, std::int32_t id) {
  host_.RaiseMouseUp(button, id);
}

void cSysTray::TrayDoubleClick(std::int16_t button, std::int32_t id) {
  host_.RaiseMouseDblClick(button, id);
}

void cSysTray::InitProperties() {
  SetInTray(false);
  SetTrayTip(kDefaultTrayTip);
  SetTrayIcon(OwnPicture());
}

void cSysTray::ReadProperties(PropertyBag& bag) {
  // In this order: a stored control in the tray is added bare, then gets its icon and its tip.
  SetInTray(bag.ReadBool("InTray", false));
  SetTrayIcon(bag.ReadPicture("TrayIcon", OwnPicture()));
  SetTrayTip(bag.ReadText("TrayTip", kDefaultTrayTip));
}

void cSysTray::WriteProperties(PropertyBag& bag) {
  bag.WriteBool("InTray", inTray_);
  bag.WritePicture("TrayIcon", trayIcon_);
  bag.WriteText("TrayTip", trayTip_);
}

void cSysTray::Resize() {
  if (site_ != nullptr) site_->SetSize(kTrayControlTwips, kTrayControlTwips);
}

// Safe to repeat: once inTray_ is false, a second call, such as the destructor's, does nothing.
void cSysTray::Terminate() {
  if (inTray_) SetInTray(false);
}

}  // namespace dw::desktop
