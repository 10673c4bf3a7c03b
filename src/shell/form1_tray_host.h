#pragma once

#include <functional>

#include "desktop/tray_host.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

namespace dw::shell {

// The main window as the host of its tray control: it lends the control its pump and clock and
// passes on the tray events the window handles, the double-click and the release of a button.
class Form1TrayHost : public desktop::TrayHost {
 public:
  using MouseEvent = std::function<void(std::int16_t button, std::int32_t id)>;

  Form1TrayHost(platform::WindowHandle window, platform::EventPump& pump, platform::Clock& clock,
                MouseEvent onDoubleClick, MouseEvent onMouseUp)
      : window_(window),
        pump_(pump),
        clock_(clock),
        onDoubleClick_(std::move(onDoubleClick)),
        onMouseUp_(std::move(onMouseUp)) {}

  platform::WindowHandle Window() override { return window_; }
  bool UserMode() override { return true; }
  void PropertyChanged(const std::string&) override {}
  desktop::PictureRef OwnPicture() override { return picture_; }
  void SetOwnPicture(const desktop::PictureRef& picture) override { picture_ = picture; }
  void SetSize(int, int) override {}
  void RaiseMouseMove(std::int32_t&) override {}
  void RaiseMouseDown(std::int16_t&, std::int32_t&) override {}
  void RaiseMouseUp(std::int16_t& button, std::int32_t& id) override { onMouseUp_(button, id); }
  void RaiseMouseDblClick(std::int16_t& button, std::int32_t& id) override {
    onDoubleClick_(button, id);
  }
  platform::EventPump& Pump() override { return pump_; }
  platform::Clock& SecondsClock() override { return clock_; }

 private:
  platform::WindowHandle window_;
  platform::EventPump& pump_;
  platform::Clock& clock_;
  MouseEvent onDoubleClick_;
  MouseEvent onMouseUp_;
  desktop::PictureRef picture_;
};

}  // namespace dw::shell
