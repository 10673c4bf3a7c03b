#pragma once

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/drive_source.h"
#include "platform/settings_store.h"

namespace dw::drives {

// The drop-down list of ready removable drives and `DriveRoots` beside it: the entry at position
// n of the list stands for DriveRoots()[n]. The main window owns one.
class DriveList {
 public:
  DriveList(platform::DriveSource& drives, platform::ComboBoxControl& combo,
            platform::PointerControl& pointer, platform::SettingsStore& settings,
            platform::Dialogs& dialogs);

  // Rebuilds the list and the roots from the ready removable drives; selects nothing.
  // A failure ends the rebuild, keeping the drives added before it, and goes to the caller.
  void FillDriveList();
  // The label of the ready removable drive whose root is exactly `root`, or the empty text.
  std::string NewUSBLabel(const std::string& root);
  // Clears the selection, then selects the entry whose text is exactly `text`, if any.
  void SetComboText(const std::string& text);

  // Selects the entry whose text is exactly `text`; when none is and the list holds a single
  // drive, that drive: the stick still there is the one to scan.
  void SelectDrive(const std::string& text);

  // "Refresh List".
  void PushButton3_Click();
  // Both remember the list's current text as the selected drive.
  void Combo1_Click();
  void Combo1_Change();

  const std::vector<std::string>& DriveRoots() const { return driveRoots_; }
  // The drive at `root` as people know it ("E:" on Windows, label and mount folder on Linux).
  std::string NameForPeople(const std::string& root) { return drives_.NameForPeople(root); }
  // The selected entry's label, or the empty text.
  std::string SelectedText() const { return combo_.Text(); }

 private:
  void StoreSelection();

  platform::DriveSource& drives_;
  platform::ComboBoxControl& combo_;
  platform::PointerControl& pointer_;
  platform::SettingsStore& settings_;
  platform::Dialogs& dialogs_;
  std::vector<std::string> driveRoots_;
};

// "Removable Disk (E:)" for a drive without a volume name, else "DATA (E:)".
std::string DriveLabel(const std::string& volumeName, const std::string& letter);

}  // namespace dw::drives
