#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

#include "app/qt/kept_items_window.h"
#include "keep/kept_items.h"

namespace dw::app::qt {

// The ways to the Kept Items window: the tray icon's context menu ("Show", "Kept Items...",
// "Quit") and the scan history list's context menu ("Kept Items..."). The window is made the first
// time it is wanted, centred on the history list's window: most runs never open it, and the
// first paint of the main window need not wait for it.
class KeptItemsMenus {
 public:
  // `showMainWindow` brings the main window back, as a left double-click on the icon does;
  // `quit` closes it, which ends the program.
  KeptItemsMenus(QSystemTrayIcon& tray, QAbstractItemView& history,
                 std::function<void()> showMainWindow, std::function<void()> quit);
  KeptItemsMenus(const KeptItemsMenus&) = delete;
  KeptItemsMenus& operator=(const KeptItemsMenus&) = delete;

  void SetStore(keep::KeptItems* store);
  void SetClock(platform::Clock& clock);
  void SetWork(platform::LongWork* work);

  // Made here when it does not exist yet.
  KeptItemsWindow& Window();

 private:
  keep::KeptItems* store_ = nullptr;
  platform::Clock* clock_ = nullptr;
  platform::LongWork* work_ = nullptr;
  QWidget* anchor_;
  std::unique_ptr<KeptItemsWindow> window_;
  QMenu trayMenu_;
  QAction* historyEntry_;  // owned by the history list
};

}  // namespace dw::app::qt
