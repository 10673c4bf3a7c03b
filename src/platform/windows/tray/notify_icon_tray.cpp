#include "platform/windows/tray/notify_icon_tray.h"

#include "platform/windows/tray/tray_window_proc.h"

namespace dw::platform::windows {

NotifyIconRecord NotifyIconTray::BaseRecord(std::uint32_t flags) const {
  NotifyIconRecord record;
  record.cbSize = tray::kRecordSize;
  // The record carries handles as 32 bits; window handles are 32-bit values on every Windows.
  record.hWnd = static_cast<std::uint32_t>(window_);
  record.uID = id_;
  record.uFlags = flags;
  return record;
}

void NotifyIconTray::Send(std::uint32_t message, const NotifyIconRecord& record) {
  // The shell's answer is not acted on: a refused icon still counts as shown.
  shell_.NotifyIcon(message, SerializeNotifyIconRecord(record, shell_.Encoding()));
}

void NotifyIconTray::Add(TrayEvents& events, std::optional<std::uint32_t> icon,
                         const std::string& tip) {
  events_ = &events;
  InstallTrayHook(procedures_, window_, *this);
  NotifyIconRecord record = BaseRecord(0);
  if (icon) {
    record.hIcon = *icon;
    record.uFlags |= tray::kNifIcon;
  }
  if (!tip.empty()) {
    record.szTip = tip;
    record.uFlags |= tray::kNifTip;
  }
  record.uCallbackMessage = tray::kCallbackMessage;
  record.uFlags |= tray::kNifMessage;
  Send(tray::kNimAdd, record);
}

void NotifyIconTray::SetIcon(std::uint32_t icon) {
  NotifyIconRecord record = BaseRecord(tray::kNifIcon);
  record.hIcon = icon;
  Send(tray::kNimModify, record);
}

void NotifyIconTray::SetTip(const std::string& tip) {
  NotifyIconRecord record = BaseRecord(tray::kNifTip);
  record.szTip = tip;
  Send(tray::kNimModify, record);
}

void NotifyIconTray::ShowBalloon(const std::string& title, const std::string& text,
                                 std::uint32_t milliseconds) {
  NotifyIconRecord record = BaseRecord(tray::kNifInfo);
  record.szInfoTitle = title;
  record.szInfo = text;
  record.uTimeout = milliseconds;
  Send(tray::kNimModify, record);
}

void NotifyIconTray::HideBalloon(std::uint32_t milliseconds) {
  // An empty balloon takes the current one down.
  ShowBalloon(std::string(), std::string(), milliseconds);
}

void NotifyIconTray::Delete() {
  Send(tray::kNimDelete, BaseRecord(0));
  RemoveTrayHook(procedures_, window_);
  events_ = nullptr;
}

void NotifyIconTray::HandleTrayMessage(std::int32_t message, std::int32_t id) {
  if (events_ == nullptr) return;
  constexpr std::int16_t left = 1, right = 2;
  switch (message) {
    case tray::kMouseMove:
      events_->TrayMouseMove(id);
      break;
    case tray::kLeftButtonDown:
      events_->TrayMouseDown(left, id);
      break;
    case tray::kLeftButtonUp:
      events_->TrayMouseUp(left, id);
      break;
    case tray::kLeftButtonDoubleClick:
      events_->TrayDoubleClick(left, id);
      break;
    case tray::kRightButtonDown:
      events_->TrayMouseDown(right, id);
      break;
    case tray::kRightButtonUp:
      events_->TrayMouseUp(right, id);
      break;
    case tray::kRightButtonDoubleClick:
      events_->TrayDoubleClick(right, id);
      break;
    case tray::kBalloonHide:
    case tray::kBalloonTimeout:
    case tray::kBalloonUserClick:
      events_->BalloonClosed();
      break;
    default:
      break;
  }
}

}  // namespace dw::platform::windows
