#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "drives/settings_keys.h"
#include "fakes/fake_form1_view.h"
#include "fakes/memory_file_system.h"
#include "shell/form1.h"
#include "shell/form1_fakes.h"

namespace dw::shell {

// A main window over fakes of everything: drives E and F on an in-memory disk, the program in
// C:\App, an empty settings store.
class Form1Fixture : public ::testing::Test, protected Form1Fakes {
 protected:
  Form1Fixture() {
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddDrive("E:");
    fs.AddDrive("F:");
    drives.Add("E", fakes::FakeDriveSource::Stick());
    drives.Add("F", fakes::FakeDriveSource::Stick("DATA"));
    clock.step = 0.25;  // the balloon's wait moves on
    trayPicture =
        std::make_shared<desktop::Picture>(desktop::Picture{desktop::PictureType::kIcon, 77});
  }

  Form1& Form() {
    if (!form_) {
      Form1Services services = Services(fs);
      services.keeper = keeper;
      form_ = std::make_unique<Form1>(view.View(), services);
      view.Wire(*form_);
    }
    return *form_;
  }

  // Start-up as the front end runs it: load, then show, which sends a minimised window away.
  void Start() {
    Form().Form_Load();
    // The resize is passed on by hand when loading left the window minimised; this is the call
    // that sends it to the tray.
    if (view.window.state == platform::WindowState::kMinimized) Form().Form_Resize();
  }

  // The user minimises the window.
  void Minimise() {
    view.window.state = platform::WindowState::kMinimized;
    Form().Form_Resize();
  }

  // A close of any kind; true when the program ended.
  bool Close() {
    // The end of the program comes as an exception, since a real exit would not return to the
    // test. False means that both handlers came back.
    try {
      Form().Form_QueryUnload();
      Form().Form_Unload();
    } catch (const fakes::ProgramEnded&) {
      return true;
    }
    return false;
  }

  // The fallback <absent> tells a missing key from one stored with an empty value.
  std::string Stored(const std::string& key) {
    return settings.Read(drives::kSettingsApplication, drives::kSettingsSection, key, "<absent>");
  }
  // The record of writes is emptied afterwards, so that a test comparing it sees only what the
  // form writes later.
  void Store(const std::string& key, const std::string& value) {
    settings.Write(drives::kSettingsApplication, drives::kSettingsSection, key, value);
    settings.writes.clear();
  }

  fakes::MemoryFileSystem fs;
  scan::KeepBeforeRemoval* keeper = nullptr;
  fakes::FakeForm1View view;

 private:
  // Declared last so that it is destroyed first, while the fakes above that it works on still
  // exist.
  std::unique_ptr<Form1> form_;
};

}  // namespace dw::shell
