#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/sys_tray.h"
#include "fakes/fake_tray_host.h"
#include "fakes/fake_tray_window.h"
#include "fakes/recording_shell.h"
#include "platform/windows/tray/notify_icon_record.h"
#include "platform/windows/tray/notify_icon_tray.h"
#include "platform/windows/tray/tray_window_proc.h"

namespace dw::desktop {

// The Windows tray's own parts, which these tests watch the control through.
using platform::windows::NotifyIconRecord;
using platform::windows::OldWindowProc;
using platform::windows::TrayWindowProc;

namespace testing {

inline PictureRef MakePicture(PictureType type, std::uint32_t handle) {
  return std::make_shared<Picture>(Picture{type, handle});
}

// A tray control in the Windows tray on a fake window, with its host and shell recorded. The
// control is made last so it goes first.
struct TrayFixture {
  fakes::FakeTrayWindow window;
  fakes::RecordingShell shell;
  fakes::FakeTrayHost host;
  platform::windows::NotifyIconTray windowsTray{shell, window, fakes::FakeTrayWindow::kHandle};
  std::unique_ptr<cSysTray> tray = std::make_unique<cSysTray>(host, windowsTray, &host);

  NotifyIconRecord Record(std::size_t index) const {
    return platform::windows::ParseNotifyIconRecord(shell.calls.at(index).bytes);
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

}  // namespace testing
}  // namespace dw::desktop
