#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "app/win32/win32_controls.h"
#include "app/win32/win32_main_window.h"
#include "shell/form1.h"
#include "shell/form1_view.h"

namespace dw::app::win32 {

// The window classes the tests find the program by.
inline constexpr const wchar_t* kMainWindowClass = L"DriveWardenForm1";
inline constexpr const char* kTrayWindowClass = "DriveWardenTray";

// The main window with its controls, drawn from the designed layout at the monitor's scale, and
// forwarding every event to the matching handler of Form1.
class MainWindow {
 public:
  explicit MainWindow(HINSTANCE instance);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND Handle() const { return window_; }
  HWND HistoryList() const { return list1_; }
  shell::Form1View View();
  Win32MainWindow& Window() { return *mainControl_; }
  // From now on events reach `form`.
  void Attach(shell::Form1& form);
  // The first showing after start-up: centred on its monitor, normal or straight to the tray.
  void ShowAfterLoad();
  // Shown, restored and in front, wherever the window was: for a later start of the program.
  void BringForward();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void Layout();
  void CentreOnMonitor();
  void OnCommand(HWND control, int code);
  // Raises a handler of the form from the window procedure, reporting what it lets escape.
  void Raise(const char* name, const std::function<void()>& handler);
  void OnMouseMove(HWND over);
  HBRUSH OnColor(HDC dc, HWND control);
  void OnDeviceChange(WPARAM event, LPARAM data);
  void OnVolumeChange(WPARAM event, std::int32_t mask);
  void Close();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  unsigned dpi_ = 96;
  shell::Form1* form_ = nullptr;
  HWND frame1_ = nullptr, frame2_ = nullptr, frame3_ = nullptr;
  HWND check1_ = nullptr, check3_ = nullptr, check8_ = nullptr;
  HWND combo1_ = nullptr, list1_ = nullptr;
  HWND button1_ = nullptr, button2_ = nullptr, button3_ = nullptr;

  std::unique_ptr<Win32Pointer> pointer_;
  std::unique_ptr<Win32MainWindow> mainControl_;
  std::unique_ptr<Win32Caption> caption_;
  std::unique_ptr<Win32Frame> frame1Control_, frame2Control_, frame3Control_;
  std::unique_ptr<Win32CheckBox> check1Control_, check3Control_, check8Control_;
  std::unique_ptr<Win32ComboBox> combo1Control_;
  std::unique_ptr<Win32HistoryList> list1Control_;
};

// The tray control's own window: hidden, top-level (the shell wants a real window), with the
// narrow default procedure that the tray hook subclasses.
HWND CreateTrayWindow(HINSTANCE instance);

}  // namespace dw::app::win32
