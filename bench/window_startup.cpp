// One measurement per run, printed as "key value" lines for bench/window_bench.sh:
//   --minimal        a bare QWidget window: time to shown, idle memory, the whole process's CPU
//                    time and peak memory
//   --floor          the same for plain widgets showing what the main window shows at start
//                    (floor_window.cpp)
//   --warden         the same for the program's main window with the real Linux backends
//   --history N      the main window loading a scan.log of N lines into its list
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "floor_window.h"

#include "app/qt/desktop_url_opener.h"
#include "app/qt/desktop_window.h"
#include "app/qt/qt_application_info.h"
#include "platform/linux/linux_clock.h"
#include "platform/linux/linux_drive_source.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/qt_settings_store.h"
#include "platform/linux/xdg_autostart_registry.h"

namespace {

long ResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void WaitUntilShown(QWidget& window) {
  while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  QCoreApplication::processEvents();
}

// Lets the event loop settle for a moment, then reads the memory in use.
long IdleKilobytes() {
  QTimer::singleShot(300, [] { QCoreApplication::quit(); });
  QCoreApplication::exec();
  return ResidentKilobytes();
}

// User and system time of the whole process so far, loading its libraries included, and its
// peak memory: what /usr/bin/time reports, to the microsecond.
void PrintProcessCost() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return;
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  std::printf("cpu_ms %.2f\n", ms(usage.ru_utime) + ms(usage.ru_stime));
  std::printf("peak_kb %ld\n", usage.ru_maxrss);
}

// The site draw never comes up: a run that opened a browser would measure the browser.
class NoSiteDraw : public dw::platform::RandomSource {
 public:
  void SeedFromClock() override {}
  double NextFraction() override { return 0.5; }
};

}  // namespace

int main(int argc, char** argv) {
  namespace linux_backend = dw::platform::linux_backend;
  const std::string mode = argc > 1 ? argv[1] : "--minimal";
  QElapsedTimer clock;
  clock.start();
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  if (mode == "--minimal" || mode == "--floor") {
    std::unique_ptr<QWidget> window =
        mode == "--floor" ? std::make_unique<FloorWindow>() : std::make_unique<QWidget>();
    if (mode == "--minimal") window->resize(536, 372);
    window->show();
    WaitUntilShown(*window);
    std::printf("shown_ms %.1f\n", clock.nsecsElapsed() / 1e6);
    std::printf("idle_kb %ld\n", IdleKilobytes());
    PrintProcessCost();
    return 0;
  }

  linux_backend::LinuxDriveSource drives;
  linux_backend::LinuxFileSystem fs(drives.PathMapper());
  linux_backend::LinuxClock timeClock;
  linux_backend::QtSettingsStore settings;
  linux_backend::XdgAutostartRegistry registry;
  dw::app::qt::QtApplicationInfo app;
  NoSiteDraw random;
  dw::app::qt::DesktopUrlOpener urlOpener;
  const std::string folder = app.Folder();
  std::string scanLog = folder + "/scan.log";
  long lines = 0;
  if (mode == "--history" && argc > 2) {
    lines = std::atol(argv[2]);
    scanLog = folder + "/history-" + std::to_string(lines) + ".log";
    std::ifstream probe(scanLog);
    if (!probe) {
      std::ofstream out(scanLog, std::ios::binary);
      for (long i = 0; i < lines; ++i) {
        out << "USB was scanned on 13/12/2026 10:" << (i % 60) << ":" << (i % 60)
            << " and no viruses/threats were found.\r\n";
      }
    }
  }
  dw::app::qt::DesktopWindow window(
      dw::app::qt::DesktopParts{fs, timeClock, settings, drives, registry, app, random, urlOpener,
                                folder, scanLog, "https://site.invalid/", [] {}, false});
  QElapsedTimer loading;
  loading.start();
  window.Start();
  WaitUntilShown(window.Window());
  if (mode == "--history") {
    QCoreApplication::processEvents();
    const int rows = window.Window().listView1()->model()->rowCount();
    std::printf("history_rows %d\n", rows);
    std::printf("history_ms %.1f\n", loading.nsecsElapsed() / 1e6);
    // Scrolling to the end makes the view lay out its last page.
    QElapsedTimer scrolling;
    scrolling.start();
    window.Window().listView1()->scrollToBottom();
    QCoreApplication::processEvents();
    std::printf("scroll_to_end_ms %.1f\n", scrolling.nsecsElapsed() / 1e6);
    return rows == lines ? 0 : 1;
  }
  std::printf("shown_ms %.1f\n", clock.nsecsElapsed() / 1e6);
  std::printf("idle_kb %ld\n", IdleKilobytes());
  PrintProcessCost();
  return 0;
}
