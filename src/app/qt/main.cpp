#include <QApplication>
#include <cstdio>

#include "app/qt/clock_random_source.h"
#include "app/qt/desktop_url_opener.h"
#include "app/qt/desktop_window.h"
#include "app/qt/drive_event_watch.h"
#include "app/qt/qt_application_info.h"
#include "app/qt/single_instance.h"
#include "dw/build_config.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/kept_store_location.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_drive_places.h"
#include "platform/linux/linux_drive_source.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "platform/linux/mount_monitor.h"
#include "platform/linux/qt_settings_store.h"
#include "platform/linux/scan_log_location.h"
#include "platform/linux/user_folders.h"
#include "platform/linux/xdg_autostart_registry.h"
#include "scan/texts/product.h"

int main(int argc, char** argv) {
  namespace linux_backend = dw::platform::linux_backend;
  QApplication application(argc, argv);
  QApplication::setApplicationName(dw::kProductTitle);
  QApplication::setOrganizationName("Quillane");
  QApplication::setApplicationVersion(dw::config::kVersion);
  QApplication::setDesktopFileName("drivewarden");
  // The window stays reachable from the tray while it is hidden.
  QApplication::setQuitOnLastWindowClosed(false);

  // One copy per user session: a later start brings the running copy's window forward.
  dw::app::qt::SingleInstance instance;
  const auto role = instance.Claim();
  if (role == dw::app::qt::SingleInstance::Role::kLater) {
    if (instance.HandOver()) return 0;
    std::fputs("drivewarden: another copy is running but does not answer.\n", stderr);
    return 1;
  }

  // Root run with HOME in another user's folder would write through whatever links that user
  // planted there: refused before anything is written.
  if (const std::string foreign = linux_backend::ForeignUserFolder(); !foreign.empty()) {
    std::fprintf(stderr, "drivewarden: %s\n", foreign.c_str());
    return 1;
  }

  linux_backend::LinuxDriveSource drives;
  linux_backend::LinuxFileSystem fs(drives.PathMapper());
  linux_backend::LinuxClock clock;
  linux_backend::QtSettingsStore settings;
  linux_backend::XdgAutostartRegistry registry;
  dw::app::qt::QtApplicationInfo app;
  dw::app::qt::ClockRandomSource random;
  dw::app::qt::DesktopUrlOpener urlOpener;
  const std::string folder = app.Folder();
  linux_backend::LinuxHostFiles hostFiles;
  linux_backend::LinuxSha256 sha256;
  linux_backend::LinuxSha256 scanDigest;
  linux_backend::LinuxDrivePlaces places(drives);
  const dw::keep::StoreServices keptStore{
      hostFiles, sha256,
      places,    linux_backend::KeptStoreFolder(),
      {},        [](const std::string& line) { qInfo("%s", line.c_str()); }};
  dw::keep::KeptStore kept(keptStore);
  dw::keep::Keeper keeper(keptStore);

  dw::app::qt::DesktopWindow window(
      dw::app::qt::DesktopParts{.fs = fs,
                                .clock = clock,
                                .settings = settings,
                                .drives = drives,
                                .registry = registry,
                                .app = app,
                                .random = random,
                                .urlOpener = urlOpener,
                                .appFolder = folder,
                                .scanLogPath = linux_backend::ScanLogPath(folder),
                                .siteUrl = dw::config::kSiteUrl,
                                .endProgram = dw::app::qt::EndProcessNow,
                                .notificationAreaAvailable = std::nullopt,
                                .keptItems = &kept,
                                .trayOverDBus = std::nullopt,
                                .keeper = &keeper,
                                .digest = &scanDigest});
  // Watching starts before start-up lists the drives, so no mount falls between the two.
  linux_backend::MountMonitor monitor(drives);
  dw::app::qt::DriveEventWatch watch(monitor, window.Form());
  // Listening starts before start-up: a question asked during start-up runs its own event
  // loop, and a later start must still reach this copy then.
  if (role == dw::app::qt::SingleInstance::Role::kFirst) {
    instance.Listen([&window] { window.BringToFront(); });
  }
  window.Start();
  return QApplication::exec();
}
