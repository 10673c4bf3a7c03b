/*
 * Answers volume arrivals and removals, and stores the automatic-scan option. An arrival turns the
 * unit mask into a root such as "E:", passes it to the scan callback, then rebuilds the drive list
 * and remembers the new selection. A removal only rebuilds the list and restores the choice.
 */
#include "drives/drive_arrival.h"

#include <utility>

#include "drives/settings_keys.h"
#include "drives/unit_mask.h"
#include "scan/failure_report.h"
#include "scan/texts/product.h"

namespace dw::drives {

// Everything but the scan callback is held by reference and must outlive this object.
DriveArrival::DriveArrival(DriveList& driveList, platform::CheckBoxControl& check1,
                           platform::CaptionControl& caption, platform::PointerControl& pointer,
                           platform::EventPump& events, platform::SettingsStore& settings,
                           platform::Dialogs& dialogs, ScanFunction scan)
    : driveList_(driveList),
      check1_(check1),
      caption_(caption),
      pointer_(pointer),
      events_(events),
      settings_(settings),
      dialogs_(dialogs),
      scan_(std::move(scan)) {}

void DriveArrival::SysInfo1_DeviceArrival(std::int32_t DeviceType, std::int32_t DeviceID,
                                          const std::string& /*DeviceName*/,
                                          std::int32_t /*DeviceData*/) {
  scan::StepRunner steps(dialogs_, "SysInfo1_DeviceArrival");
  // An option that cannot be read counts as on: the scan still asks before every removal.
  bool autoScan = true;
  steps.Run(100, [&] { autoScan = check1_.Checked(); });
  if (!autoScan) return;
  if (DeviceType != kDeviceTypeVolume) return;

  steps.Run(104, [&] { pointer_.SetPointer(platform::PointerShape::kHourglass); });
  std::string root;
  steps.Run(106, [&] {
    // A mask of 16 (bit 4) gives "E" and the root "E:". With several bits set, only the highest
    // drive is scanned.
    const std::string letter = MaskToDriveLetter(DeviceID);
    if (!letter.empty()) root = letter + ":";
  });
  if (root.empty()) {
    // No drive letter in the notification: nothing to scan and nothing to select.
    steps.Run(114, [&] { pointer_.SetPointer(platform::PointerShape::kDefault); });
    return;
  }
  steps.Run(108, [&] { caption_.SetCaption("Scanning..." + driveList_.NameForPeople(root)); });
  // The scan runs inside this handler, so pending events get their turn first and the new caption
  // can be drawn.
  steps.Run(110, [&] { events_.ProcessPendingEvents(); });
  steps.Run(112, [&] { scan_(root); });
  steps.Run(114, [&] { pointer_.SetPointer(platform::PointerShape::kDefault); });
  steps.Run(116, [&] { caption_.SetCaption(kProductTitle); });
  steps.Run(118, [&] { events_.ProcessPendingEvents(); });
  steps.Run(120, [&] { driveList_.FillDriveList(); });
  // Needs the rebuilt list, because only text already in it can be selected. If the drive is no
  // longer ready, the label is empty and nothing is selected.
  steps.Run(122, [&] { driveList_.SetComboText(driveList_.NewUSBLabel(root)); });
  steps.Run(124, [&] {
    settings_.Write(kSettingsApplication, kSettingsSection, kKeyFlashDrive,
                    driveList_.SelectedText());
  });
}

void DriveArrival::SysInfo1_DeviceRemoveComplete(std::int32_t DeviceType, std::int32_t /*DeviceID*/,
                                                 const std::string& /*DeviceName*/,
                                                 std::int32_t /*DeviceData*/) {
  if (DeviceType != kDeviceTypeVolume) return;
  // The drive chosen before stays chosen when another one goes.
  const std::string chosen = driveList_.SelectedText();
  // Clears the combo box, so the chosen text has to be read before this.
  driveList_.FillDriveList();
  // If the chosen drive is the one that went, a single remaining drive is selected instead; with
  // two or more left, none is.
  driveList_.SelectDrive(chosen);
}

void DriveArrival::Check1_Click() {
  settings_.Write(kSettingsApplication, kSettingsSection, kKeyInserted, OnOff(check1_.Checked()));
}

}  // namespace dw::drives
