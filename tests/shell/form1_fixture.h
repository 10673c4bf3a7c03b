#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "drives/settings_keys.h"
#include "fakes/fake_application_info.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fake_form1_view.h"
#include "fakes/fake_random.h"
#include "fakes/fake_tray_window.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/memory_settings_store.h"
#include "fakes/queued_event_pump.h"
#include "fakes/recording_dialogs.h"
#include "fakes/recording_registry.h"
#include "fakes/recording_shell.h"
#include "fakes/recording_skin.h"
#include "fakes/recording_url_opener.h"
#include "platform/windows/tray/notify_icon_tray.h"
#include "shell/form1.h"

namespace dw::shell {

// A main window over fakes of everything: drives E and F on an in-memory disk, the program in
// C:\App, an empty settings store.
class Form1Fixture : public ::testing::Test {
 protected:
  Form1Fixture() {
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddDrive("E:");
    fs.AddDrive("F:");
    drives.Add("E", fakes::FakeDriveSource::Stick());
    drives.Add("F", fakes::FakeDriveSource::Stick("DATA"));
    clock.step = 0.25;  // the balloon's wait moves on
  }

  Form1& Form() {
    if (!form_) {
      form_ = std::make_unique<Form1>(
          view.View(),
          Form1Services{fs, dialogs, clock, settings, drives, registry, app, pump, random,
                        urlOpener, skin, windowsTray, trayPicture, "C:\\App", "C:\\App\\scan.log",
                        siteUrl, notificationArea, trayRestoresOnClick, keeper});
      view.Wire(*form_);
    }
    return *form_;
  }

  // Start-up as the front end runs it: load, then show, which sends a minimised window away.
  void Start() {
    Form().Form_Load();
    if (view.window.state == platform::WindowState::kMinimized) Form().Form_Resize();
  }

  // The user minimises the window.
  void Minimise() {
    view.window.state = platform::WindowState::kMinimized;
    Form().Form_Resize();
  }

  // A close of any kind; true when the program ended.
  bool Close() {
    try {
      Form().Form_QueryUnload();
      Form().Form_Unload();
    } catch (const fakes::ProgramEnded&) {
      return true;
    }
    return false;
  }

  std::string Stored(const std::string& key) {
    return settings.Read(drives::kSettingsApplication, drives::kSettingsSection, key, "<absent>");
  }
  void Store(const std::string& key, const std::string& value) {
    settings.Write(drives::kSettingsApplication, drives::kSettingsSection, key, value);
    settings.writes.clear();
  }

  fakes::MemoryFileSystem fs;
  fakes::RecordingDialogs dialogs;
  fakes::FixedClock clock;
  fakes::MemorySettingsStore settings;
  fakes::FakeDriveSource drives;
  fakes::RecordingRegistry registry;
  fakes::FakeApplicationInfo app;
  fakes::QueuedEventPump pump;
  fakes::FakeRandom random;
  fakes::RecordingUrlOpener urlOpener;
  fakes::RecordingSkin skin;
  fakes::RecordingShell shell;
  fakes::FakeTrayWindow trayWindow;
  platform::windows::NotifyIconTray windowsTray{shell, trayWindow, fakes::FakeTrayWindow::kHandle};
  desktop::PictureRef trayPicture =
      std::make_shared<desktop::Picture>(desktop::Picture{desktop::PictureType::kIcon, 77});
  bool notificationArea = true;
  bool trayRestoresOnClick = false;
  std::string siteUrl = "https://site.example/";
  scan::KeepBeforeRemoval* keeper = nullptr;
  fakes::FakeForm1View view;

 private:
  std::unique_ptr<Form1> form_;
};

}  // namespace dw::shell
