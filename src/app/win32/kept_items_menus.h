#pragma once

#include <windows.h>

#include <functional>

#include "app/win32/kept_items_window.h"

namespace dw::app::win32 {

// The menus' commands. The tray control's window carries them out when sent as WM_COMMAND.
inline constexpr UINT kShowCommand = 40001;
inline constexpr UINT kKeptItemsCommand = 40002;
inline constexpr UINT kQuitCommand = 40003;
inline constexpr UINT kCheckComputerCommand = 40004;

// The ways to the Kept Items window: a context menu on the tray icon ("Show", "Kept Items...",
// "Quit") and on the scan history list ("Kept Items..."). The tray control's window and the
// history list get a procedure in front of their own; every message they do not carry out
// themselves reaches the one behind, the tray icon's right-button messages included, and the
// chain stays whole when the menus go before or after a procedure put in front of theirs.
class KeptItemsMenus {
 public:
  // `showMainWindow` brings the main window back, as a left double-click on the icon does;
  // `quit` closes it, which ends the program.
  KeptItemsMenus(HWND trayWindow, HWND historyList, KeptItemsWindow& window,
                 std::function<void()> showMainWindow, std::function<void()> quit = {});
  ~KeptItemsMenus();
  KeptItemsMenus(const KeptItemsMenus&) = delete;
  KeptItemsMenus& operator=(const KeptItemsMenus&) = delete;

  // Adds "Check This Computer..." to the tray icon's menu, carried out by `check`.
  void SetComputerCheck(std::function<void()> check) { checkComputer_ = std::move(check); }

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
  std::function<void()> quit_;
  std::function<void()> checkComputer_;
};

}  // namespace dw::app::win32
