#pragma once

#include <string>

#include "fakes/fake_application_info.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fake_random.h"
#include "fakes/fake_tray_window.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_settings_store.h"
#include "fakes/queued_event_pump.h"
#include "fakes/recording_dialogs.h"
#include "fakes/recording_registry.h"
#include "fakes/recording_shell.h"
#include "fakes/recording_skin.h"
#include "fakes/recording_url_opener.h"
#include "shell/form1_services.h"

namespace dw::shell {

// Fakes of everything outside the window that the main window works with, but the file
// system, which each test brings to suit its drives. The program is in C:\App.
struct Form1Fakes {
  // The services over these fakes and `fs`; what they leave out (keeping, long work, the
  // review, the digest) the test adds.
  Form1Services Services(platform::FileSystem& fs) {
    return Form1Services{.fs = fs,
                         .dialogs = dialogs,
                         .clock = clock,
                         .settings = settings,
                         .drives = drives,
                         .registry = registry,
                         .app = app,
                         .pump = pump,
                         .random = random,
                         .urlOpener = urlOpener,
                         .skin = skin,
                         .notifyShell = shell,
                         .windowProcedures = trayWindow,
                         .trayWindow = fakes::FakeTrayWindow::kHandle,
                         .trayPicture = trayPicture,
                         .appFolder = "C:\\App",
                         .scanLogPath = "C:\\App\\scan.log",
                         .siteUrl = siteUrl,
                         .notificationAreaAvailable = notificationArea,
                         .trayRestoresOnClick = trayRestoresOnClick};
  }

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
  desktop::PictureRef trayPicture;  // none: no icon
  std::string siteUrl = "https://site.example/";
  bool notificationArea = true;
  bool trayRestoresOnClick = false;
};

}  // namespace dw::shell
