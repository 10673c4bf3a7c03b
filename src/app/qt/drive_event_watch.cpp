#include "app/qt/drive_event_watch.h"

#include "platform/platform_error.h"

namespace dw::app::qt {

DriveEventWatch::DriveEventWatch(platform::linux_backend::MountMonitor& monitor, shell::Form1& form)
    : monitor_(monitor), form_(form), notifier_(monitor.Fd(), QSocketNotifier::Exception) {
  QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { Deliver(); });
}

void DriveEventWatch::Deliver() {
  using Kind = platform::linux_backend::DeviceEvent::Kind;
  // A scan asks questions in nested loops; the table is read again once this one is handled.
  notifier_.setEnabled(false);
  std::vector<platform::linux_backend::DeviceEvent> events;
  try {
    events = monitor_.ReadChanges();
  } catch (const platform::PlatformError&) {
    // An unreadable mount table brings no events; the next change reads it again.
  }
  for (const auto& event : events) {
    // Straight from the event loop: what a handler lets escape is reported here.
    if (event.kind == Kind::kArrival) {
      form_.FromWindow("SysInfo1_DeviceArrival", [&] {
        form_.SysInfo1_DeviceArrival(event.deviceType, event.unitMask, "", 0);
      });
    } else {
      form_.FromWindow("SysInfo1_DeviceRemoveComplete", [&] {
        form_.SysInfo1_DeviceRemoveComplete(event.deviceType, event.unitMask, "", 0);
      });
    }
  }
  notifier_.setEnabled(true);
}

}  // namespace dw::app::qt
