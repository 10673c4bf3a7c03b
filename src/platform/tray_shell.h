#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dw::platform {

// What happens to an icon in the notification area, told to the one that added it. Buttons are
// 1 (left) and 2 (right); `id` is the icon's identifier as the shell reports it.
class TrayEvents {
 public:
  virtual ~TrayEvents() = default;
  virtual void TrayMouseMove(std::int32_t id) = 0;
  virtual void TrayMouseDown(std::int16_t button, std::int32_t id) = 0;
  virtual void TrayMouseUp(std::int16_t button, std::int32_t id) = 0;
  virtual void TrayDoubleClick(std::int16_t button, std::int32_t id) = 0;
  // The balloon went away: closed, clicked or timed out.
  virtual void BalloonClosed() = 0;
};

// One icon in the notification area: its picture (an icon handle), its tip and its balloons.
// Nothing is answered: a shell that refuses a call leaves the icon as it was.
class TrayShell {
 public:
  virtual ~TrayShell() = default;
  // Puts the icon in, with its picture and tip when it has them (an empty tip is none); what
  // happens to it goes to `events` until Delete.
  virtual void Add(TrayEvents& events, std::optional<std::uint32_t> icon,
                   const std::string& tip) = 0;
  virtual void SetIcon(std::uint32_t icon) = 0;
  virtual void SetTip(const std::string& tip) = 0;
  // `milliseconds` 0 leaves the time to the shell. HideBalloon takes a balloon still up down.
  virtual void ShowBalloon(const std::string& title, const std::string& text,
                           std::uint32_t milliseconds) = 0;
  virtual void HideBalloon(std::uint32_t milliseconds) = 0;
  virtual void Delete() = 0;
};

}  // namespace dw::platform
