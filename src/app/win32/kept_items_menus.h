#pragma once

#include <windows.h>

#include <functional>

#include "app/win32/kept_items_window.h"

namespace dw::app::win32 {

// The menus' commands. The tray control's window carries them out when sent as WM_COMMAND.
inline constexpr UINT kShowCommand = 40001;
inline constexpr UINT kKeptItemsCommand = 40002;

// The ways to the Kept Items window: a context menu on the tray icon ("Show", "Kept Items...")
// and on the scan history list ("Kept Items..."). The tray control's window and the history list
// get a procedure in front of their own; every message still reaches the one behind.
class KeptItemsMenus {
 public:
  // `showMainWindow` brings the main window back, as a left double-click on the icon does.
  // Put on the tray window before the tray control hooks it, so the hook stays outermost.
  KeptItemsMenus(HWND trayWindow, HWND historyList, KeptItemsWindow& window,
                 std::function<void()> showMainWindow);
  ~KeptItemsMenus();
  KeptItemsMenus(const KeptItemsMenus&) = delete;
  KeptItemsMenus& operator=(const KeptItemsMenus&) = delete;

  // Carries out one of the commands above; false for any other.
  bool Command(UINT id);

 private:
  static LRESULT CALLBACK TrayProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK HistoryProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PopUp(HWND owner, POINT at, bool withShow);

  HWND tray_, history_;
  WNDPROC trayProcedure_ = nullptr, historyProcedure_ = nullptr;
  KeptItemsWindow& window_;
  std::function<void()> showMainWindow_;
};

}  // namespace dw::app::win32
