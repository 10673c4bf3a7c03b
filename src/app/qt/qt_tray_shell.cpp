/*
 * Puts the tray interface on top of one QSystemTrayIcon, turning its signals into TrayEvents
 * calls. Pictures are registered first and then named by handle. A non-null `events_` means the
 * icon has been added: Add sets it, Delete clears it, and in between icon, tip and balloon calls
 * take effect. Qt does not report when a message times out, so a timer stands in for that.
 */
#include "app/qt/qt_tray_shell.h"

#include <QString>

#include "app/qt/tray_kind.h"

namespace dw::app::qt {

QtTrayShell::QtTrayShell(std::optional<bool> overDBus)
    // Qt settles the kind of its icon when the icon is made, just above.
    : overDBus_(overDBus.value_or(TrayIconServedOverDBus())) {
  balloonTimer_.setSingleShot(true);
  QObject::connect(&balloonTimer_, &QTimer::timeout, &icon_, [this] {
    if (events_ != nullptr) events_->BalloonClosed();
  });
  QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                   [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
  QObject::connect(&icon_, &QSystemTrayIcon::messageClicked, &icon_, [this] {
    // Without this the timer would report the same balloon closed a second time.
    balloonTimer_.stop();
    if (events_ != nullptr) events_->BalloonClosed();
  });
}

std::uint32_t QtTrayShell::RegisterIcon(const QIcon& icon) {
  const std::uint32_t handle = nextIcon_++;
  icons_[handle] = icon;
  return handle;
}

void QtTrayShell::ApplyIcon(std::uint32_t handle) {
  auto it = icons_.find(handle);
  // An unknown handle sets an empty picture but does not hide an icon already shown.
  icon_.setIcon(it == icons_.end() ? QIcon() : it->second);
}

void QtTrayShell::ShowOnceItHasAPicture() {
  // An icon added without a picture stays hidden until SetIcon supplies one.
  if (!icon_.isVisible() && !icon_.icon().isNull()) icon_.show();
}

void QtTrayShell::Add(platform::TrayEvents& events, std::optional<std::uint32_t> icon,
                      const std::string& tip) {
  // A second Add changes nothing, its events included, until Delete has run.
  if (events_ != nullptr) return;  // one icon
  events_ = &events;
  if (icon) ApplyIcon(*icon);
  if (!tip.empty()) icon_.setToolTip(QString::fromStdString(tip));
  ShowOnceItHasAPicture();
}

void QtTrayShell::SetIcon(std::uint32_t icon) {
  if (events_ == nullptr) return;
  ApplyIcon(icon);
  ShowOnceItHasAPicture();
}

void QtTrayShell::SetTip(const std::string& tip) {
  if (events_ == nullptr) return;
  icon_.setToolTip(QString::fromStdString(tip));
}

void QtTrayShell::ShowBalloon(const std::string& title, const std::string& text,
                              std::uint32_t milliseconds) {
  if (events_ == nullptr) return;
  // Only when both texts are empty does this mean hide; a title or a text alone is still shown.
  if (title.empty() && text.empty()) return HideBalloon(milliseconds);
  // Zero selects the default time. The message and the timer share the value, so 3000 gives both
  // three seconds.
  const int shown = milliseconds > 0 ? static_cast<int>(milliseconds) : kDefaultBalloonMilliseconds;
  icon_.showMessage(QString::fromStdString(title), QString::fromStdString(text),
                    QSystemTrayIcon::NoIcon, shown);
  // Starting a running timer restarts it, so a balloon that replaces another leaves one timeout to
  // report.
  balloonTimer_.start(shown);
}

void QtTrayShell::HideBalloon(std::uint32_t /*milliseconds*/) {
  // Qt cannot withdraw a shown message: it is only no longer reported.
  balloonTimer_.stop();
}

// Registered pictures stay in `icons_`, so their handles still work after another Add.
void QtTrayShell::Delete() {
  balloonTimer_.stop();
  icon_.hide();
  events_ = nullptr;
}

void QtTrayShell::Activated(QSystemTrayIcon::ActivationReason reason) {
  if (events_ == nullptr) return;
  constexpr std::int16_t left = 1, right = 2;
  // Qt reports a finished click, so press and release are sent as a pair: Context becomes button 2
  // down, then up.
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      events_->TrayMouseDown(left, 0);
      events_->TrayMouseUp(left, 0);
      break;
    case QSystemTrayIcon::DoubleClick:
      events_->TrayDoubleClick(left, 0);
      break;
    case QSystemTrayIcon::Context:
      events_->TrayMouseDown(right, 0);
      events_->TrayMouseUp(right, 0);
      break;
    default:
      break;
  }
}

}  // namespace dw::app::qt
