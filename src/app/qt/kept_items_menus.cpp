/*
 * Offers the kept items window from a tray menu and from the history list, and makes that window
 * only when Window() is first called. The setters keep what they are given in members, which
 * Window() passes to the new window; if the window exists already, they hand it on at once. They
 * can therefore be called before or after the first opening.
 */
#include "app/qt/kept_items_menus.h"

#include "shell/kept_items_texts.h"

namespace dw::app::qt {

KeptItemsMenus::KeptItemsMenus(QSystemTrayIcon& tray, QAbstractItemView& history,
                               std::function<void()> showMainWindow, std::function<void()> quit)
    : anchor_(history.window()), historyEntry_(new QAction(shell::kKeptItemsMenuEntry, &history)) {
  QAction* show = trayMenu_.addAction(shell::kShowMenuEntry);
  QObject::connect(show, &QAction::triggered, &trayMenu_,
                   [showMainWindow = std::move(showMainWindow)] { showMainWindow(); });
  QAction* trayEntry = trayMenu_.addAction(shell::kKeptItemsMenuEntry);
  QObject::connect(trayEntry, &QAction::triggered, &trayMenu_, [this] { Window().Open(); });
  trayMenu_.addSeparator();
  QAction* quitEntry = trayMenu_.addAction(shell::kQuitMenuEntry);
  QObject::connect(quitEntry, &QAction::triggered, &trayMenu_,
                   [quit = std::move(quit)] { quit(); });
  // The menu only adds to the icon: its clicks still reach the tray control as before.
  tray.setContextMenu(&trayMenu_);

  history.addAction(historyEntry_);
  history.setContextMenuPolicy(Qt::ActionsContextMenu);
  // The history list owns this action, so it can outlive this object. With trayMenu_ as the
  // context, the connection ends when the menu is destroyed.
  QObject::connect(historyEntry_, &QAction::triggered, &trayMenu_, [this] { Window().Open(); });
}

void KeptItemsMenus::SetStore(keep::KeptItems* store) {
  store_ = store;
  if (window_) window_->SetStore(store);
}

void KeptItemsMenus::SetClock(platform::Clock& clock) {
  clock_ = &clock;
  if (window_) window_->SetClock(clock);
}

void KeptItemsMenus::SetWork(platform::LongWork* work) {
  work_ = work;
  if (window_) window_->SetWork(work);
}

KeptItemsWindow& KeptItemsMenus::Window() {
  if (!window_) {
    window_ = std::make_unique<KeptItemsWindow>();
    window_->SetStore(store_);
    window_->SetAnchor(anchor_);
    window_->SetWork(work_);
    // Without a clock given here, the window keeps its own default.
    if (clock_ != nullptr) window_->SetClock(*clock_);
  }
  return *window_;
}

}  // namespace dw::app::qt
