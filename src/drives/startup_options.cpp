#include "drives/startup_options.h"

#include <utility>

#include "drives/settings_keys.h"
#include "platform/platform_error.h"

namespace dw::drives {

StartupOptions::StartupOptions(platform::CheckBoxControl& check3, platform::CheckBoxControl& check8,
                               platform::SettingsStore& settings, platform::Dialogs& dialogs,
                               Hooks hooks)
    : check3_(check3),
      check8_(check8),
      settings_(settings),
      dialogs_(dialogs),
      hooks_(std::move(hooks)) {}

void StartupOptions::Check3_Click() {
  // Start-up restores the box from the store; that must never touch the logon entry.
  if (hooks_.loading()) return;
  if (check3_.Checked()) {
    check8_.SetVisible(true);
    settings_.Write(kSettingsApplication, kSettingsSection, kKeyWindowsStartup, kOn);
    try {
      hooks_.addToStartup();
    } catch (const platform::PlatformError& e) {
      dialogs_.ShowMessage(
          "", std::string("The program could not be set to start at logon.\r\n") + e.what());
      // Unticking runs this handler again, which stores "Off" and clears what was half done.
      // The user was told the one thing that went wrong: clearing an entry that was probably
      // never made fails for the same reason, and is no news.
      undoingAdd_ = true;
      check3_.SetChecked(false);
      undoingAdd_ = false;
    }
    return;
  }
  check8_.SetChecked(false);  // runs Check8_Click when it was ticked
  check8_.SetVisible(false);
  settings_.Write(kSettingsApplication, kSettingsSection, kKeyWindowsStartup, kOff);
  try {
    hooks_.removeFromStartup();
  } catch (const platform::PlatformError& e) {
    if (undoingAdd_) return;
    dialogs_.ShowMessage(
        "", std::string("The program's start at logon could not be removed.\r\n") + e.what());
  }
}

void StartupOptions::Check8_Click() {
  settings_.Write(kSettingsApplication, kSettingsSection, kKeyMinimized, OnOff(check8_.Checked()));
}

}  // namespace dw::drives
