#pragma once

#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/tray_shell.h"

namespace dw::app::qt {

// The notification area of the Linux build: one QSystemTrayIcon. What happens to the icon goes
// to the events of the one that added it: a click is a left button's press and release, a
// double-click a left double-click, the context click a right button's press and release, and a
// balloon that is clicked or whose time ran out is closed.
class QtTrayShell : public platform::TrayShell {
 public:
  // Balloons without a time of their own stay up this long.
  static constexpr int kDefaultBalloonMilliseconds = 10000;

  // `overDBus` says how Qt serves the icon; left empty, it is asked of Qt's session as Qt does.
  explicit QtTrayShell(std::optional<bool> overDBus = std::nullopt);

  // Makes `icon` available to the calls below under the returned handle (never 0).
  std::uint32_t RegisterIcon(const QIcon& icon);

  // A second Add while the icon is in is ignored, and so is every other call while it is out.
  // A balloon with neither title nor text takes the current one down.
  void Add(platform::TrayEvents& events, std::optional<std::uint32_t> icon,
           const std::string& tip) override;
  void SetIcon(std::uint32_t icon) override;
  void SetTip(const std::string& tip) override;
  void ShowBalloon(const std::string& title, const std::string& text,
                   std::uint32_t milliseconds) override;
  void HideBalloon(std::uint32_t milliseconds) override;
  void Delete() override;

  QSystemTrayIcon& Icon() { return icon_; }
  // True when the icon is a StatusNotifierItem on D-Bus, whose panel reports single clicks only.
  bool ServedOverDBus() const { return overDBus_; }
  bool Added() const { return events_ != nullptr; }
  bool BalloonPending() const { return balloonTimer_.isActive(); }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);
  void ApplyIcon(std::uint32_t handle);
  // Qt shows no icon without a picture, and says so on the terminal: an icon added without one
  // comes into view once it has one.
  void ShowOnceItHasAPicture();

  QSystemTrayIcon icon_;
  bool overDBus_;
  QTimer balloonTimer_;
  std::map<std::uint32_t, QIcon> icons_;
  std::uint32_t nextIcon_ = 1;
  platform::TrayEvents* events_ = nullptr;  // while the icon is in
};

}  // namespace dw::app::qt
