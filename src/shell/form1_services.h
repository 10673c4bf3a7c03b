#pragma once

#include <string>

#include "desktop/tray_host.h"
#include "platform/application_info.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/drive_source.h"
#include "platform/event_pump.h"
#include "platform/file_system.h"
#include "platform/long_work.h"
#include "platform/random_source.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "platform/sha256.h"
#include "platform/skin_component.h"
#include "platform/tray_shell.h"
#include "platform/url_opener.h"
#include "platform/worm_review.h"
#include "scan/keep_before_removal.h"

namespace dw::shell {

// Everything outside the window that the main window works with.
struct Form1Services {
  platform::FileSystem& fs;
  platform::Dialogs& dialogs;
  platform::Clock& clock;
  platform::SettingsStore& settings;
  platform::DriveSource& drives;
  platform::Registry& registry;
  platform::ApplicationInfo& app;
  platform::EventPump& pump;
  platform::RandomSource& random;
  platform::UrlOpener& urlOpener;
  platform::SkinComponent& skin;
  platform::TrayShell& trayShell;
  desktop::PictureRef trayPicture;  // the blue 'Q' icon
  std::string appFolder;            // where the cursor and skin files are looked for
  std::string scanLogPath;
  std::string siteUrl;
  // False where the desktop has no notification area: minimising must not hide the window then,
  // as nothing could bring it back.
  bool notificationAreaAvailable = true;
  // True where the tray reports a click on the icon and never a double-click (panels that show
  // the icon as a D-Bus item): there a left click brings the window back.
  bool trayRestoresOnClick = false;
  // Keeps a copy of each confirmed entry before a scan removes it; none when not set.
  scan::KeepBeforeRemoval* keeper = nullptr;
  // Runs file work while the window keeps painting; when not set it runs on the window's thread.
  platform::LongWork* work = nullptr;
  // Shows a drive's worm findings as one review; when not set, each is asked about on its own.
  platform::WormReview* review = nullptr;
  // Tells the worm's program copies apart by their bytes; without it only what worm shortcuts
  // name is the worm's.
  platform::Sha256* digest = nullptr;
};

}  // namespace dw::shell
