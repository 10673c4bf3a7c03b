#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>

#include "app/qt/kept_items_window.h"
#include "keep/kept_items.h"

namespace dw::app::qt {

// The ways to the Kept Items window: the tray icon's context menu ("Show", "Kept Items...",
// "Quit") and the scan history list's context menu ("Kept Items..."). The window is made at once
// and shown on request, centred on the history list's window.
class KeptItemsMenus {
 public:
  // `showMainWindow` brings the main window back, as a left double-click on the icon does;
  // `quit` closes it, which ends the program.
  KeptItemsMenus(QSystemTrayIcon& tray, QAbstractItemView& history,
                 std::function<void()> showMainWindow, std::function<void()> quit);
  KeptItemsMenus(const KeptItemsMenus&) = delete;
  KeptItemsMenus& operator=(const KeptItemsMenus&) = delete;

  void SetStore(keep::KeptItems* store) { window_.SetStore(store); }
  void SetClock(platform::Clock& clock) { window_.SetClock(clock); }

  KeptItemsWindow& Window() { return window_; }
  QMenu& TrayMenu() { return trayMenu_; }
  QAction& HistoryEntry() { return *historyEntry_; }

 private:
  KeptItemsWindow window_;
  QMenu trayMenu_;
  QAction* historyEntry_;  // owned by the history list
};

}  // namespace dw::app::qt
