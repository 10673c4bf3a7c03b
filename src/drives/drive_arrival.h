#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "drives/drive_list.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"
#include "platform/settings_store.h"

namespace dw::drives {

// Device type of a volume (a logical drive) in device notifications.
inline constexpr std::int32_t kDeviceTypeVolume = 2;

// The automatic scan of a newly arrived volume and the drive list's answer to a removed one.
class DriveArrival {
 public:
  // Scans one drive root; the window passes its own scan command.
  using ScanFunction = std::function<void(const std::string& root)>;

  DriveArrival(DriveList& driveList, platform::CheckBoxControl& check1,
               platform::CaptionControl& caption, platform::PointerControl& pointer,
               platform::EventPump& events, platform::SettingsStore& settings,
               platform::Dialogs& dialogs, ScanFunction scan);

  // Scans the arrived volume when automatic scanning is on, then rebuilds the list with the new
  // drive selected and remembered.
  void SysInfo1_DeviceArrival(std::int32_t DeviceType, std::int32_t DeviceID,
                              const std::string& DeviceName, std::int32_t DeviceData);
  // Rebuilds the list, selecting nothing.
  void SysInfo1_DeviceRemoveComplete(std::int32_t DeviceType, std::int32_t DeviceID,
                                     const std::string& DeviceName, std::int32_t DeviceData);
  // Stores the automatic-scan option.
  void Check1_Click();

 private:
  DriveList& driveList_;
  platform::CheckBoxControl& check1_;
  platform::CaptionControl& caption_;
  platform::PointerControl& pointer_;
  platform::EventPump& events_;
  platform::SettingsStore& settings_;
  platform::Dialogs& dialogs_;
  ScanFunction scan_;
};

}  // namespace dw::drives
