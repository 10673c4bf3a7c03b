#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/qt/history_list.h"
#include "app/qt/kept_items_menus.h"
#include "app/qt/main_window.h"
#include "app/qt/main_window_control.h"
#include "app/qt/qt_dialogs.h"
#include "app/qt/qt_event_pump.h"
#include "app/qt/qt_long_work.h"
#include "app/qt/qt_tray_shell.h"
#include "app/qt/review_dialog.h"
#include "app/qt/style_sheet_skin.h"
#include "app/qt/view_controls.h"
#include "platform/application_info.h"
#include "platform/clock.h"
#include "platform/drive_source.h"
#include "platform/file_system.h"
#include "platform/random_source.h"
#include "platform/registry.h"
#include "platform/settings_store.h"
#include "platform/sha256.h"
#include "platform/url_opener.h"
#include "scan/keep_before_removal.h"
#include "shell/form1.h"

namespace dw::app::qt {

// What the window works with outside itself: the operating system's backends in the program,
// stand-ins in tests.
struct DesktopParts {
  platform::FileSystem& fs;
  platform::Clock& clock;
  platform::SettingsStore& settings;
  platform::DriveSource& drives;
  platform::Registry& registry;
  platform::ApplicationInfo& app;
  platform::RandomSource& random;
  platform::UrlOpener& urlOpener;
  std::string appFolder;
  std::string scanLogPath;
  std::string siteUrl;
  std::function<void()> endProgram = EndProcessNow;
  // Left empty: asked of the desktop.
  std::optional<bool> notificationAreaAvailable;
  // The store the Kept Items window shows; none shows an empty list.
  keep::KeptItems* keptItems = nullptr;
  // Whether the tray icon is a D-Bus item whose panel reports single clicks only; left empty:
  // asked of Qt.
  std::optional<bool> trayOverDBus = std::nullopt;
  // Keeps a copy of each confirmed entry before a scan removes it; none when not set.
  scan::KeepBeforeRemoval* keeper = nullptr;
  platform::Sha256* digest = nullptr;  // for the scan's own comparisons, apart from the store's
};

// The main window with its controls, boxes, tray and behaviour, put together. Needs a
// QApplication.
class DesktopWindow {
 public:
  explicit DesktopWindow(DesktopParts parts);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  // Start-up, then the first showing: centred, or, when start-up set it minimised, straight
  // into the tray (or onto the taskbar where the desktop has no notification area).
  void Start();
  // Shows the window, restored and raised, wherever it was: hidden in the tray, minimised on
  // the taskbar or behind other windows. For a second start of the program.
  void BringToFront();

  MainWindow& Window() { return window_; }
  shell::Form1& Form() { return *form_; }
  QtTrayShell& Tray() { return tray_; }
  QtHistoryList& History() { return history_; }
  QtPointer& Pointer() { return pointer_; }
  StyleSheetSkin& Skin() { return skin_; }
  platform::MainWindowControl& WindowControl() { return control_; }
  KeptItemsMenus& KeptItems() { return keptItems_; }
  QtLongWork& LongWork() { return longWork_; }

 private:
  DesktopParts parts_;
  MainWindow window_;
  ApplicationTitle title_;
  QtCaption caption_{window_};
  QtPointer pointer_{window_};
  QtFrame frame1_{*window_.frame1()}, frame2_{*window_.frame2()}, frame3_{*window_.frame3()};
  QtCheckBox check1_{*window_.check1()}, check3_{*window_.check3()}, check8_{*window_.check8()};
  QtComboBox combo1_{*window_.combo1()};
  QtHistoryList history_;
  QtMainWindowControl control_;
  QtDialogs dialogs_{&window_, title_};
  QtWormReview review_{&window_, title_};
  QtEventPump pump_;
  QtLongWork longWork_;
  StyleSheetSkin skin_{window_};
  QtTrayShell tray_{parts_.trayOverDBus};
  bool notificationArea_;
  std::unique_ptr<shell::Form1> form_;
  KeptItemsMenus keptItems_;
};

}  // namespace dw::app::qt
