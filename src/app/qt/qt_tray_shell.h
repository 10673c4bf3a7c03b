#pragma once

#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/notify_shell.h"
#include "platform/window_proc.h"

namespace dw::app::qt {

// The notification area of the Linux build: one QSystemTrayIcon driven by the same records the
// Windows shell takes. What happens to the icon comes back as the tray callback message, sent to
// the record's window through its procedure, so a hooked window sees what it sees on Windows:
// a click is 513 then 514, a double-click 515, the context click 516 then 517, the middle button
// 519 then 520, a clicked balloon 1029 and a balloon whose time ran out 1028.
class QtTrayShell : public platform::NotifyShell {
 public:
  // Balloons without a time of their own stay up this long.
  static constexpr int kDefaultBalloonMilliseconds = 10000;

  // `overDBus` says how Qt serves the icon; left empty, it is asked of Qt's session as Qt does.
  explicit QtTrayShell(platform::WindowProcedures& windows,
                       std::optional<bool> overDBus = std::nullopt);

  // Makes `icon` available to records under the returned handle (never 0).
  std::uint32_t RegisterIcon(const QIcon& icon);

  bool NotifyIcon(std::uint32_t message, const platform::NotifyIconBytes& record) override;
  const platform::ShellTextEncoding& Encoding() const override { return encoding_; }

  QSystemTrayIcon& Icon() { return icon_; }
  // True when the icon is a StatusNotifierItem on D-Bus, whose panel reports single clicks only.
  bool ServedOverDBus() const { return overDBus_; }
  bool Added() const { return added_; }
  bool BalloonPending() const { return balloonTimer_.isActive(); }

 private:
  void Activated(QSystemTrayIcon::ActivationReason reason);
  void Callback(std::int32_t trayMessage);
  void ApplyIcon(std::uint32_t handle);

  platform::WindowProcedures& windows_;
  platform::Utf8ShellText encoding_;
  QSystemTrayIcon icon_;
  bool overDBus_;
  QTimer balloonTimer_;
  std::map<std::uint32_t, QIcon> icons_;
  std::uint32_t nextIcon_ = 1;
  bool added_ = false;
  platform::WindowHandle window_ = 0;
  std::int32_t id_ = 0;
  std::uint32_t callbackMessage_ = 0;
};

}  // namespace dw::app::qt
