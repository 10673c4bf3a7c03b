/*
 * Keeps one notification-area icon for a host control. Property changes are stored and, while the
 * icon is up, also sent to the shell as records; mouse and balloon messages come back through a
 * hook on the host's window and are raised as host events. inTray_ holds what was asked for, while
 * iconAdded_ tells whether an icon was really sent, and the two differ when the host is not in
 * user mode.
 */
#include "desktop/sys_tray.h"

#include <limits>
#include <stdexcept>

#include "desktop/tray_window_proc.h"

namespace dw::desktop {
namespace {

namespace tray = platform::tray;

bool IsIcon(const PictureRef& picture) {
  return picture != nullptr && picture->type == PictureType::kIcon;
}

}  // namespace

cSysTray::cSysTray(TrayHost& host, platform::NotifyShell& shell,
                   platform::WindowProcedures& procedures)
    : host_(host), shell_(shell), procedures_(procedures), window_(host.Window()) {}

cSysTray::~cSysTray() {
  // The window's user-data slot points here: it must be unhooked before this memory goes.
  Terminate();
}

// Identifies the icon by window and id. The flags tell the shell which other fields to take, so a
// change to the tip leaves the icon alone.
NotifyIconRecord cSysTray::BaseRecord(std::uint32_t flags) const {
  NotifyIconRecord record;
  record.cbSize = tray::kRecordSize;
  // The record carries handles as 32 bits; window handles are 32-bit values on every Windows.
  record.hWnd = static_cast<std::uint32_t>(window_);
  record.uID = id_;
  record.uFlags = flags;
  return record;
}

void cSysTray::Send(std::uint32_t message, const NotifyIconRecord& record) {
  // The shell's answer is not acted on: a refused icon still counts as shown.
  shell_.NotifyIcon(message, SerializeNotifyIconRecord(record, shell_.Encoding()));
}

// Sets a flag just for the parts that are present, so a missing icon or empty tip is left out
// rather than sent blank. The callback message is included in every add, as mouse and balloon
// reports arrive through it.
void cSysTray::AddTrayIcon(platform::WindowHandle window, std::int32_t id, const std::string& tip,
                           const PictureRef& icon) {
  NotifyIconRecord record;
  record.hWnd = static_cast<std::uint32_t>(window);
  record.uID = id;
  if (icon != nullptr) {
    record.hIcon = icon->handle;
    record.uFlags |= tray::kNifIcon;
  }
  if (!tip.empty()) {
    record.szTip = tip;
    record.uFlags |= tray::kNifTip;
  }
  record.uCallbackMessage = tray::kCallbackMessage;
  record.uFlags |= tray::kNifMessage;
  record.cbSize = tray::kRecordSize;
  Send(tray::kNimAdd, record);
}

void cSysTray::RemoveTrayIcon(platform::WindowHandle window, std::int32_t id) {
  NotifyIconRecord record;
  record.cbSize = tray::kRecordSize;
  record.hWnd = static_cast<std::uint32_t>(window);
  record.uID = id;
  Send(tray::kNimDelete, record);
}

void cSysTray::SetTrayIcon(const PictureRef& icon) {
  // A null picture or one of another type is ignored, and the current icon stays.
  if (!IsIcon(icon)) return;
  if (iconAdded_) {
    NotifyIconRecord record = BaseRecord(tray::kNifIcon);
    record.hIcon = icon->handle;
    Send(tray::kNimModify, record);
  }
  trayIcon_ = icon;
  host_.SetOwnPicture(icon);
  host_.PropertyChanged("TrayIcon");
}

void cSysTray::SetTrayTip(const std::string& tip) {
  if (iconAdded_) {
    NotifyIconRecord record = BaseRecord(tray::kNifTip);
    record.szTip = tip;
    Send(tray::kNimModify, record);
  }
  trayTip_ = tip;
  host_.PropertyChanged("TrayTip");
}

// Repeating the current state does nothing, so the hook is not installed twice. Outside user mode
// the property changes and is announced, but no hook or icon is made.
void cSysTray::SetInTray(bool show) {
  if (show == inTray_) return;
  if (show) {
    if (host_.UserMode()) {
      // The hook goes in before the icon, so no report from the new icon is missed; removal runs
      // the other way round.
      InstallTrayHook(procedures_, window_, *this);
      AddTrayIcon(window_, id_, trayTip_, trayIcon_);
      iconAdded_ = true;
    }
  } else if (iconAdded_) {
    RemoveTrayIcon(window_, id_);
    RemoveTrayHook(procedures_, window_);
    iconAdded_ = false;
  }
  inTray_ = show;
  host_.PropertyChanged("InTray");
}

// Shows a balloon and, for a ShowTimer above 0, waits up to that many seconds before returning.
// With 0 or less it returns at once and leaves the closing to the shell.
void cSysTray::ShowBalloon(const std::string& Tip, const std::string& sTitle,
                           std::int32_t ShowTimer, bool ShowOnce) {
  if (ShowOnce && onceCounter_ >= 1) return;

  NotifyIconRecord record = BaseRecord(tray::kNifInfo);
  record.szInfoTitle = sTitle;
  record.szInfo = Tip;
  if (ShowTimer > 0) {
    // The limit is 2147483 seconds: times 1000 that is 2147483000, which still fits in 32 signed
    // bits, while 2147484 would overflow. The check comes before anything is sent.
    if (ShowTimer > std::numeric_limits<std::int32_t>::max() / 1000) {
      throw std::overflow_error("Overflow");
    }
    record.uTimeout = static_cast<std::uint32_t>(ShowTimer * 1000);
  }

  Send(tray::kNimModify, record);
  balloonVisible_ = true;
  // Counted before the wait, so a ShowOnce call made by a handler inside the loop below already
  // returns early.
  if (ShowOnce) ++onceCounter_;
  if (ShowTimer <= 0) return;

  // The window stays live while the balloon is up: the shell's balloon reports, tray clicks and
  // other handlers (a second balloon included) run inside this loop.
  platform::Clock& clock = host_.SecondsClock();
  const double start = clock.Seconds();
  // Ends when HandleTrayMessage, run from the pumped events, clears balloonVisible_, or when the
  // time is up.
  while (balloonVisible_ && clock.Seconds() - start < ShowTimer) {
    host_.Pump().ProcessPendingEvents();
  }

  if (balloonVisible_) {
    // Set but empty texts, with the info flag still on, tell the shell to take the balloon down.
    // Skipped when the balloon has already gone.
    record.szInfoTitle = std::string();
    record.szInfo = std::string();
    Send(tray::kNimModify, record);
  }
}

// Turns a mouse message from the icon into a host event with button 1 for left and 2 for right.
// The three balloon endings raise no event and only release the wait in ShowBalloon; other
// messages are ignored.
void cSysTray::HandleTrayMessage(std::int32_t& message, std::int32_t& id) {
  std::int16_t left = 1;
  std::int16_t right = 2;
  switch (message) {
    case tray::kMouseMove:
      host_.RaiseMouseMove(id);
      break;
    case tray::kLeftButtonDown:
      host_.RaiseMouseDown(left, id);
      break;
    case tray::kLeftButtonUp:
      host_.RaiseMouseUp(left, id);
      break;
    case tray::kLeftButtonDoubleClick:
      host_.RaiseMouseDblClick(left, id);
      break;
    case tray::kRightButtonDown:
      host_.RaiseMouseDown(right, id);
      break;
    case tray::kRightButtonUp:
      host_.RaiseMouseUp(right, id);
      break;
    case tray::kRightButtonDoubleClick:
      host_.RaiseMouseDblClick(right, id);
      break;
    case tray::kBalloonHide:
    case tray::kBalloonTimeout:
    case tray::kBalloonUserClick:
      balloonVisible_ = false;
      break;
    default:
      break;
  }
}

void cSysTray::InitProperties() {
  SetInTray(false);
  SetTrayTip(kDefaultTrayTip);
  SetTrayIcon(host_.OwnPicture());
}

void cSysTray::ReadProperties(PropertyBag& bag) {
  // In this order: a stored control in the tray is added bare, then gets its icon and its tip.
  SetInTray(bag.ReadBool("InTray", false));
  SetTrayIcon(bag.ReadPicture("TrayIcon", host_.OwnPicture()));
  SetTrayTip(bag.ReadText("TrayTip", kDefaultTrayTip));
}

void cSysTray::WriteProperties(PropertyBag& bag) {
  bag.WriteBool("InTray", inTray_);
  bag.WritePicture("TrayIcon", trayIcon_);
  bag.WriteText("TrayTip", trayTip_);
}

void cSysTray::Resize() {
  host_.SetSize(kTrayControlTwips, kTrayControlTwips);
}

// Safe to repeat: once inTray_ is false, a second call, such as the destructor's, does nothing.
void cSysTray::Terminate() {
  if (inTray_) SetInTray(false);
}

}  // namespace dw::desktop
