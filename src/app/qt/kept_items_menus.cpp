#include "app/qt/kept_items_menus.h"

#include "shell/kept_items_texts.h"

namespace dw::app::qt {

KeptItemsMenus::KeptItemsMenus(QSystemTrayIcon& tray, QAbstractItemView& history,
                               std::function<void()> showMainWindow, std::function<void()> quit)
    : historyEntry_(new QAction(shell::kKeptItemsMenuEntry, &history)) {
  window_.SetAnchor(history.window());
  QAction* show = trayMenu_.addAction(shell::kShowMenuEntry);
  QObject::connect(show, &QAction::triggered, &trayMenu_,
                   [showMainWindow = std::move(showMainWindow)] { showMainWindow(); });
  QAction* trayEntry = trayMenu_.addAction(shell::kKeptItemsMenuEntry);
  QObject::connect(trayEntry, &QAction::triggered, &window_, [this] { window_.Open(); });
  trayMenu_.addSeparator();
  QAction* quitEntry = trayMenu_.addAction(shell::kQuitMenuEntry);
  QObject::connect(quitEntry, &QAction::triggered, &trayMenu_,
                   [quit = std::move(quit)] { quit(); });
  // The menu only adds to the icon: its clicks still reach the tray control as before.
  tray.setContextMenu(&trayMenu_);

  history.addAction(historyEntry_);
  history.setContextMenuPolicy(Qt::ActionsContextMenu);
  QObject::connect(historyEntry_, &QAction::triggered, &window_, [this] { window_.Open(); });
}

}  // namespace dw::app::qt
