#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/notify_icon_record.h"
#include "desktop/sys_tray.h"
#include "fakes/fake_tray_host.h"
#include "fakes/fake_tray_window.h"
#include "fakes/recording_shell.h"

namespace dw::desktop::testing {

inline PictureRef MakePicture(PictureType type, std::uint32_t handle) {
  return std::make_shared<Picture>(Picture{type, handle});
}

// A tray control on a fake window, with its host and shell recorded. The control is made last
// so it goes first.
struct TrayFixture {
  fakes::FakeTrayWindow window;
  fakes::RecordingShell shell;
  fakes::FakeTrayHost host;
  std::unique_ptr<cSysTray> tray = std::make_unique<cSysTray>(host, shell, window);

  NotifyIconRecord Record(std::size_t index) const {
    return ParseNotifyIconRecord(shell.calls.at(index).bytes);
  }
  std::vector<std::uint32_t> Messages() const {
    std::vector<std::uint32_t> messages;
    for (const auto& call : shell.calls) messages.push_back(call.message);
    return messages;
  }
  // The shell's callback message as it reaches the window.
  platform::MessageResult Callback(std::int32_t trayMessage, platform::WParam id = 0) {
    return window.Deliver(fakes::FakeTrayWindow::kHandle, platform::tray::kCallbackMessage, id,
                          trayMessage);
  }
};

}  // namespace dw::desktop::testing
