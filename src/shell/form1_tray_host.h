#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "desktop/tray_host.h"
#include "platform/clock.h"
#include "platform/event_pump.h"

namespace dw::shell {

// The main window as the host of its tray control: it lends the control its pump and clock and
// handles two of its events, the double-click and the release of a button.
class Form1TrayHost : public desktop::TrayHost {
 public:
  using MouseEvent = std::function<void(std::int16_t button, std::int32_t id)>;

  Form1TrayHost(platform::EventPump& pump, platform::Clock& clock, MouseEvent onDoubleClick,
                MouseEvent onMouseUp)
      : pump_(pump),
        clock_(clock),
        onDoubleClick_(std::move(onDoubleClick)),
        onMouseUp_(std::move(onMouseUp)) {}

  void RaiseMouseUp(std::int16_t& button, std::int32_t& id) override { onMouseUp_(button, id); }
  void RaiseMouseDblClick(std::int16_t& button, std::int32_t& id) override {
    onDoubleClick_(button, id);
  }
  platform::EventPump& Pump() override { return pump_; }
  platform::Clock& SecondsClock() override { return clock_; }

 private:
  platform::EventPump& pump_;
  platform::Clock& clock_;
  MouseEvent onDoubleClick_;
  MouseEvent onMouseUp_;
};

}  // namespace dw::shell
