#include "drives/drive_list.h"

#include "drives/busy_pointer.h"
#include "drives/settings_keys.h"
#include "scan/failure_report.h"
#include "scan/paths.h"

namespace dw::drives {

std::string DriveLabel(const std::string& volumeName, const std::string& letter) {
  const std::string name = volumeName.empty() ? "Removable Disk" : volumeName;
  return name + " (" + letter + ":)";
}

DriveList::DriveList(platform::DriveSource& drives, platform::ComboBoxControl& combo,
                     platform::PointerControl& pointer, platform::SettingsStore& settings,
                     platform::Dialogs& dialogs)
    : drives_(drives), combo_(combo), pointer_(pointer), settings_(settings), dialogs_(dialogs) {}

namespace {
bool IsListed(platform::DriveSource& drives, const std::string& letter) {
  // Readiness first: the other questions may be slow or fail on a drive without a medium.
  return drives.IsReady(letter) && drives.DriveType(letter) == platform::drive_type::kRemovable;
}

// "DATA (E:)" where letters are the system's names for drives; where they are only this
// program's, the drive as people know it (its label and mount folder), which also tells two
// sticks of one label apart.
std::string ListLabel(platform::DriveSource& drives, const std::string& letter) {
  const std::string root = letter + ":";
  const std::string forPeople = drives.NameForPeople(root);
  if (forPeople != root) return forPeople;
  return DriveLabel(drives.VolumeName(letter), letter);
}
}  // namespace

void DriveList::FillDriveList() {
  combo_.Clear();
  const BusyPointer busy(pointer_);
  driveRoots_.clear();
  for (const std::string& letter : drives_.DriveLetters()) {
    if (!IsListed(drives_, letter)) continue;
    combo_.AddItem(ListLabel(drives_, letter));
    driveRoots_.push_back(letter + ":");
  }
}

std::string DriveList::NewUSBLabel(const std::string& root) {
  const BusyPointer busy(pointer_);
  for (const std::string& letter : drives_.DriveLetters()) {
    if (!IsListed(drives_, letter)) continue;
    if (letter + ":" == root) return ListLabel(drives_, letter);
  }
  return {};
}

void DriveList::SetComboText(const std::string& text) {
  // Clearing first means that a blank text, or one no entry has, leaves nothing selected.
  combo_.SetListIndex(-1);
  if (scan::TrimBlanks(text).empty()) return;
  const int count = combo_.ListCount();
  for (int i = 0; i < count; ++i) {
    if (combo_.ItemText(i) == text) {
      combo_.SetText(text);
      return;
    }
  }
}

void DriveList::SelectDrive(const std::string& text) {
  SetComboText(text);
  if (combo_.ListIndex() == -1 && combo_.ListCount() == 1) combo_.SetListIndex(0);
}

void DriveList::PushButton3_Click() {
  scan::StepRunner steps(dialogs_, "PushButton3_Click");
  steps.Run(100, [&] { FillDriveList(); });
  steps.Run(102, [&] {
    SelectDrive(settings_.Read(kSettingsApplication, kSettingsSection, kKeyFlashDrive, ""));
  });
}

void DriveList::StoreSelection() {
  settings_.Write(kSettingsApplication, kSettingsSection, kKeyFlashDrive, combo_.Text());
}

void DriveList::Combo1_Click() {
  StoreSelection();
}
void DriveList::Combo1_Change() {
  StoreSelection();
}

}  // namespace dw::drives
