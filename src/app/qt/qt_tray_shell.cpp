#include "app/qt/qt_tray_shell.h"

#include <QString>

#include "app/qt/tray_kind.h"
#include "desktop/notify_icon_record.h"

namespace dw::app::qt {
namespace {

namespace tray = platform::tray;

// The record's texts are UTF-8 here.
QString Text(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text) : QString();
}

}  // namespace

QtTrayShell::QtTrayShell(platform::WindowProcedures& windows, std::optional<bool> overDBus)
    // Qt settles the kind of its icon when the icon is made, just above.
    : windows_(windows), overDBus_(overDBus.value_or(TrayIconServedOverDBus())) {
  balloonTimer_.setSingleShot(true);
  QObject::connect(&balloonTimer_, &QTimer::timeout, &icon_,
                   [this] { Callback(tray::kBalloonTimeout); });
  QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                   [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
  QObject::connect(&icon_, &QSystemTrayIcon::messageClicked, &icon_, [this] {
    balloonTimer_.stop();
    Callback(tray::kBalloonUserClick);
  });
}

std::uint32_t QtTrayShell::RegisterIcon(const QIcon& icon) {
  const std::uint32_t handle = nextIcon_++;
  icons_[handle] = icon;
  return handle;
}

void QtTrayShell::ApplyIcon(std::uint32_t handle) {
  auto it = icons_.find(handle);
  icon_.setIcon(it == icons_.end() ? QIcon() : it->second);
}

bool QtTrayShell::NotifyIcon(std::uint32_t message, const platform::NotifyIconBytes& bytes) {
  const desktop::NotifyIconRecord fields = desktop::ParseNotifyIconRecord(bytes);
  const std::uint32_t flags = fields.uFlags;
  const auto window = static_cast<platform::WindowHandle>(fields.hWnd);
  const std::int32_t id = fields.uID;

  if (message == tray::kNimAdd) {
    if (added_) return false;  // as the shell: one icon per window and identifier
    added_ = true;
    window_ = window;
    id_ = id;
    callbackMessage_ = 0;
  } else if (!added_ || window != window_ || id != id_) {
    return false;  // no such icon
  }

  if (message == tray::kNimDelete) {
    balloonTimer_.stop();
    icon_.hide();
    added_ = false;
    return true;
  }
  if (message != tray::kNimAdd && message != tray::kNimModify) return false;

  if (flags & tray::kNifMessage) callbackMessage_ = fields.uCallbackMessage;
  if (flags & tray::kNifIcon) ApplyIcon(fields.hIcon);
  if (flags & tray::kNifTip) icon_.setToolTip(Text(fields.szTip));
  // Qt shows no icon without a picture, and says so on the terminal: an icon added without one
  // comes into view once it has one.
  if (!icon_.isVisible() && !icon_.icon().isNull()) icon_.show();
  if (flags & tray::kNifInfo) {
    const QString title = Text(fields.szInfoTitle);
    const QString text = Text(fields.szInfo);
    if (title.isEmpty() && text.isEmpty()) {
      // An empty balloon takes the current one down; Qt cannot withdraw a shown message, so it
      // is only no longer reported.
      balloonTimer_.stop();
    } else {
      const auto timeout = static_cast<int>(fields.uTimeout);
      const int shown = timeout > 0 ? timeout : kDefaultBalloonMilliseconds;
      icon_.showMessage(title, text, QSystemTrayIcon::NoIcon, shown);
      balloonTimer_.start(shown);
    }
  }
  return true;
}

void QtTrayShell::Activated(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      Callback(tray::kLeftButtonDown);
      Callback(tray::kLeftButtonUp);
      break;
    case QSystemTrayIcon::DoubleClick:
      Callback(tray::kLeftButtonDoubleClick);
      break;
    case QSystemTrayIcon::Context:
      Callback(tray::kRightButtonDown);
      Callback(tray::kRightButtonUp);
      break;
    case QSystemTrayIcon::MiddleClick:
      Callback(tray::kMiddleButtonDown);
      Callback(tray::kMiddleButtonUp);
      break;
    default:
      break;
  }
}

void QtTrayShell::Callback(std::int32_t trayMessage) {
  // Only an icon added with a callback message reports anything.
  if (!added_ || callbackMessage_ == 0) return;
  windows_.Deliver(window_, callbackMessage_, static_cast<platform::WParam>(id_),
                   static_cast<platform::LParam>(trayMessage));
}

}  // namespace dw::app::qt
