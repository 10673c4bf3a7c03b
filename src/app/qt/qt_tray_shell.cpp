#include "app/qt/qt_tray_shell.h"

#include <QString>

#include "app/qt/tray_kind.h"

namespace dw::app::qt {
namespace {

namespace tray = platform::tray;

std::uint32_t U32(const platform::NotifyIconBytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// A text field as the shell reads it: up to its NUL, in UTF-8 here.
QString Text(const platform::NotifyIconBytes& bytes, std::size_t offset, std::size_t width) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data() + offset);
  std::size_t length = 0;
  while (length < width && begin[length] != '\0') ++length;
  return QString::fromUtf8(begin, static_cast<qsizetype>(length));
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

bool QtTrayShell::NotifyIcon(std::uint32_t message, const platform::NotifyIconBytes& record) {
  const std::uint32_t flags = U32(record, tray::kFlagsOffset);
  const auto window = static_cast<platform::WindowHandle>(U32(record, tray::kWindowOffset));
  const auto id = static_cast<std::int32_t>(U32(record, tray::kIdOffset));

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

  if (flags & tray::kNifMessage) callbackMessage_ = U32(record, tray::kCallbackMessageOffset);
  if (flags & tray::kNifIcon) ApplyIcon(U32(record, tray::kIconOffset));
  if (flags & tray::kNifTip) icon_.setToolTip(Text(record, tray::kTipOffset, tray::kTipWidth));
  // Qt shows no icon without a picture, and says so on the terminal: an icon added without one
  // comes into view once it has one.
  if (!icon_.isVisible() && !icon_.icon().isNull()) icon_.show();
  if (flags & tray::kNifInfo) {
    const QString title = Text(record, tray::kInfoTitleOffset, tray::kInfoTitleWidth);
    const QString text = Text(record, tray::kInfoOffset, tray::kInfoWidth);
    if (title.isEmpty() && text.isEmpty()) {
      // An empty balloon takes the current one down; Qt cannot withdraw a shown message, so it
      // is only no longer reported.
      balloonTimer_.stop();
    } else {
      const auto timeout = static_cast<int>(U32(record, tray::kTimeoutOffset));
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
