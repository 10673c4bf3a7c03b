#pragma once

#include <functional>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"

namespace dw::drives {

// The options "Load this software on Windows startup" (Check3) and "Start in system tray"
// (Check8).
class StartupOptions {
 public:
  struct Hooks {
    std::function<bool()> loading;            // the window's start-up flag
    std::function<void()> addToStartup;       // throw PlatformError on failure
    std::function<void()> removeFromStartup;  // throw PlatformError on failure
  };

  StartupOptions(platform::CheckBoxControl& check3, platform::CheckBoxControl& check8,
                 platform::SettingsStore& settings, platform::Dialogs& dialogs, Hooks hooks);

  void Check3_Click();
  void Check8_Click();

 private:
  platform::CheckBoxControl& check3_;
  platform::CheckBoxControl& check8_;
  platform::SettingsStore& settings_;
  platform::Dialogs& dialogs_;
  Hooks hooks_;
  bool undoingAdd_ = false;  // unticking after the logon entry could not be added
};

}  // namespace dw::drives
