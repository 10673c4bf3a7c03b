#include "app/win32/main_window.h"

#include <commctrl.h>
#include <dbt.h>

#include "app/win32/dpi.h"
#include "app/win32/layout.h"
#include "app/win32/single_instance.h"
#include "platform/platform_error.h"
#include "platform/windows/win32_error.h"

namespace dw::app::win32 {

namespace {

// No WS_CLIPCHILDREN: the frames draw no inside of their own, the window paints it.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
// Rows the drop-down list opens to.
constexpr int kComboDropRows = 8;
// A volume's arrival or removal, posted to this window: wParam the event, lParam the unit mask.
// The system's broadcast is sent and waits for its answer, and a scan asks questions: the
// scan runs once the broadcast has returned, from the window's own queue.
constexpr UINT kVolumeChangeMessage = WM_APP + 17;
// The first minimise's handling, posted: it waits for the balloon, and that wait, with any scan
// that follows it, runs from the window's queue instead of inside the system's minimise.
constexpr UINT kMinimisedMessage = WM_APP + 18;

// Ties a control to its designed place. The handle is held by address, so Layout's table names the
// members themselves.
struct Placed {
  HWND* window;
  const TwipRect* place;
};

// Whether a client-area pixel lies in a designed rectangle. The right and bottom edges are
// excluded, so touching rectangles never both claim a pixel: at 96 dpi kFrame1 covers x 8 to 527
// and y 60 to 114.
bool Inside(const TwipRect& r, POINT p, unsigned dpi) {
  const PixelRect px = ToPixels(r, dpi);
  return p.x >= px.x && p.x < px.x + px.width && p.y >= px.y && p.y < px.y + px.height;
}

}  // namespace

// A class name can be registered once per module, so constructing a second MainWindow in the same
// process throws at the registration. Each later step relies on the one before: the controls need
// window_, and Layout needs both dpi_ and the controls.
MainWindow::MainWindow(HINSTANCE instance) : instance_(instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &MainWindow::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = nullptr;        // the pointer is set on every move
  windowClass.hbrBackground = nullptr;  // painted in the window's own colour
  windowClass.lpszClassName = kMainWindowClass;
  if (RegisterClassExW(&windowClass) == 0) platform::windows::ThrowLastError();

  // The default size is only a placeholder, because the dpi that decides the real one is known
  // once the window exists. Passing `this` is what lets Procedure find the object.
  window_ = CreateWindowExW(kExStyle, kMainWindowClass, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
  if (window_ == nullptr) platform::windows::ThrowLastError();
  dpi_ = DpiOf(window_);
  CreateControls();
  Layout();
}

// Controls do not own a font given to them by WM_SETFONT, so the window has to free it.
MainWindow::~MainWindow() {
  if (font_ != nullptr) DeleteObject(font_);
}

// Creates the child windows first and then the wrappers the form works through. Failing to make a
// control throws, so the code after this can count on every handle being non-null.
void MainWindow::CreateControls() {
  const auto make = [&](const wchar_t* cls, const wchar_t* text, DWORD style, int id,
                        DWORD exStyle = 0) {
    // The 10 by 10 size is temporary; Layout gives each control its real place. The ids are not
    // used to tell controls apart, since the handlers compare window handles.
    HWND control =
        CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (control == nullptr) platform::windows::ThrowLastError();
    return control;
  };
  // Frames first, so the controls inside them are drawn above them; tab order follows.
  frame2_ = make(WC_BUTTONW, L"Autoscan Option", BS_GROUPBOX, 102);
  // BS_CHECKBOX does not change its own mark when clicked, unlike BS_AUTOCHECKBOX. OnCommand has
  // to call Toggle, here and for the other two boxes.
  check1_ = make(WC_BUTTONW, L"Automatically scan when new USB drive is inserted into computer",
                 BS_CHECKBOX | WS_TABSTOP, 201);
  frame1_ = make(WC_BUTTONW, L"Select USB Flash Drive To Scan", BS_GROUPBOX, 101);
  combo1_ = make(WC_COMBOBOXW, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 301);
  button3_ = make(WC_BUTTONW, L"Refresh List", BS_PUSHBUTTON | WS_TABSTOP, 403);
  button2_ = make(WC_BUTTONW, L"Start Scanning", BS_PUSHBUTTON | WS_TABSTOP, 402);
  // With LVS_OWNERDATA the list stores no text of its own. It asks for each visible cell with
  // LVN_GETDISPINFOW, which Handle must answer or the rows stay blank.
  list1_ = make(WC_LISTVIEWW, L"",
                LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP, 501,
                WS_EX_CLIENTEDGE);
  // The first argument is the mask of bits to change, so other extended styles keep their values.
  SendMessageW(list1_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
               LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  button1_ = make(WC_BUTTONW, L"Clear Log History", BS_PUSHBUTTON | WS_TABSTOP, 401);
  frame3_ = make(WC_BUTTONW, L"Startup Options", BS_GROUPBOX, 103);
  check3_ =
      make(WC_BUTTONW, L"Load this software on Windows startup", BS_CHECKBOX | WS_TABSTOP, 203);
  check8_ = make(WC_BUTTONW, L"Start in system tray", BS_CHECKBOX | WS_TABSTOP, 208);

  // The pointer comes before the main window's wrapper, which is constructed from it. The members
  // are declared in the same order, so the pointer is also destroyed after that wrapper.
  pointer_ = std::make_unique<Win32Pointer>(window_);
  mainControl_ = std::make_unique<Win32MainWindow>(window_, *pointer_);
  caption_ = std::make_unique<Win32Caption>(window_);
  frame1Control_ = std::make_unique<Win32Frame>(frame1_);
  frame2Control_ = std::make_unique<Win32Frame>(frame2_);
  frame3Control_ = std::make_unique<Win32Frame>(frame3_);
  check1Control_ = std::make_unique<Win32CheckBox>(check1_);
  check3Control_ = std::make_unique<Win32CheckBox>(check3_);
  check8Control_ = std::make_unique<Win32CheckBox>(check8_);
  combo1Control_ = std::make_unique<Win32ComboBox>(combo1_);
  // The list gets a function rather than a number, so it reads the current dpi_ after the window
  // has moved to another monitor.
  list1Control_ = std::make_unique<Win32HistoryList>(list1_, [this] { return dpi_; });
}

// Places and sizes everything for dpi_, at start-up and again after each dpi change. The negative
// font height asks for character height without internal leading: 9 points at 96 dpi gives -12.
void MainWindow::Layout() {
  // Arial 9 point bold at the monitor's scale.
  HFONT font =
      CreateFontW(-MulDiv(layout::kFontPoints, static_cast<int>(dpi_), 72), 0, 0, 0, FW_BOLD, FALSE,
                  FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  // A control added to the window needs a row here too, or it stays at its temporary size and gets
  // no font.
  const Placed places[] = {
      {&frame2_, &layout::kFrame2},       {&check1_, &layout::kCheck1},
      {&frame1_, &layout::kFrame1},       {&combo1_, &layout::kCombo1},
      {&button3_, &layout::kPushButton3}, {&button2_, &layout::kPushButton2},
      {&list1_, &layout::kListView1},     {&button1_, &layout::kPushButton1},
      {&frame3_, &layout::kFrame3},       {&check3_, &layout::kCheck3},
      {&check8_, &layout::kCheck8},
  };
  for (const Placed& p : places) {
    // The closed drop-down field at 96 dpi is 345 twips, or 23 pixels, so the height passed for it
    // is 23 * 9 = 207: the field plus eight rows.
    const PixelRect r = ToPixels(*p.place, dpi_);
    // A drop-down list's height is its opened list; the closed field follows the font.
    const int height = *p.window == combo1_ ? r.height * (kComboDropRows + 1) : r.height;
    SetWindowPos(*p.window, nullptr, r.x, r.y, r.width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(*p.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The old font goes only after every control has been handed the new one, since a control must
  // not draw with a deleted font.
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
  // The designed size is the client area, so every control shows whole at every scale.
  const PixelRect client = ToPixels(layout::kClient, dpi_);
  // The frame and caption are added around the client size, which is 536 by 372 pixels at 96 dpi.
  const RECT outer = OuterRectForDpi({0, 0, client.width, client.height}, kStyle, kExStyle, dpi_);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Comes after the list has its new font and size. The list reads dpi_ through the function it
  // was given.
  if (list1Control_) list1Control_->Rescale();
  InvalidateRect(window_, nullptr, TRUE);
}

// Centres within the work area, which leaves out the taskbar. That area's own corner is added
// because a secondary monitor does not start at zero: a 542 pixel window in a work area from 1920
// to 3840 lands at 1920 + 689 = 2609.
void MainWindow::CentreOnMonitor() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT outer{};
  GetWindowRect(window_, &outer);
  const RECT& work = monitor.rcWork;
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The order has to match that of Form1View's members. The wrappers exist from the end of the
// constructor, so this can be called before Attach.
shell::Form1View MainWindow::View() {
  return {*mainControl_,   *caption_,       *pointer_,       *frame1Control_,
          *frame2Control_, *frame3Control_, *check1Control_, *check3Control_,
          *check8Control_, *combo1Control_, *list1Control_};
}

// Keeps a plain pointer and captures the reference in the click handlers, so the form must stay
// alive for as long as events can arrive.
void MainWindow::Attach(shell::Form1& form) {
  form_ = &form;
  check1Control_->OnClick([&form] { form.Check1_Click(); });
  check3Control_->OnClick([&form] { form.Check3_Click(); });
  check8Control_->OnClick([&form] { form.Check8_Click(); });
}

void MainWindow::ShowAfterLoad() {
  CentreOnMonitor();
  // Read before showing, because showing can send WM_SIZE and so run the form's resize handler
  // before SetVisible returns.
  const bool minimised = mainControl_->State() == platform::WindowState::kMinimized;
  mainControl_->SetVisible(true);
  // Minimising raises the resize handler, which sends the window into the tray; should the
  // system not report the new state, it is raised here (a second call changes nothing).
  if (minimised && form_ != nullptr && !form_->SentToTray()) form_->Form_Resize();
}

LRESULT CALLBACK MainWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE carries the `this` given to CreateWindowExW. It is stored with the window so that
  // later messages find their object.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE, when there is no object yet, and others before
  // CreateWindowExW returns, when window_ is still null. Handle uses window_, so both kinds take
  // the default route.
  if (self == nullptr || self->window_ == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (header->hwndFrom == list1_ && header->code == LVN_GETDISPINFOW) {
        list1Control_->FillDisplayInfo(header);
        return 0;
      }
      break;
    }
    case WM_SETCURSOR: {
      if (LOWORD(lParam) != HTCLIENT) break;
      if (HIWORD(lParam) == WM_MOUSEMOVE) OnMouseMove(reinterpret_cast<HWND>(wParam));
      SetCursor(pointer_->Current());
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(window_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, BrushFor(mainControl_->BackColor()));
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return reinterpret_cast<LRESULT>(
          OnColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED && PostMessageW(window_, kMinimisedMessage, 0, 0) != 0) return 0;
      Raise("Form_Resize", [this] { form_->Form_Resize(); });
      return 0;
    case kMinimisedMessage:
      Raise("Form_Resize", [this] { form_->Form_Resize(); });
      return 0;
    case WM_DEVICECHANGE:
      OnDeviceChange(wParam, lParam);
      return TRUE;
    case kVolumeChangeMessage:
      OnVolumeChange(wParam, static_cast<std::int32_t>(lParam));
      return 0;
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      try {
        mainControl_->ReloadIcons();
      } catch (const platform::PlatformError&) {
        // The icons keep their old size.
      }
      return 0;
    }
    case WM_CLOSE:
    case WM_ENDSESSION:
      // Every close goes through; nothing may refuse it.
      if (message == WM_ENDSESSION && wParam == FALSE) break;
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    default:
      if (message == BringForwardMessage()) {
        BringForward();
        return 1;
      }
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::BringForward() {
  // Hidden in the tray or minimised on the taskbar, the window comes back in its normal state.
  mainControl_->SetState(platform::WindowState::kNormal);
  // The state is set before showing, so the window does not appear minimised first.
  mainControl_->SetVisible(true);
  if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  // A question waiting for its answer comes to the front with the window, where the user looks.
  SetForegroundWindow(GetLastActivePopup(window_));
}

// Form_Unload runs whatever Form_QueryUnload did, as no answer is read from it. Without a form
// there is nothing to unload, so the process ends at once.
void MainWindow::Close() {
  if (form_ == nullptr) ExitProcess(0);
  Raise("Form_QueryUnload", [this] { form_->Form_QueryUnload(); });
  Raise("Form_Unload", [this] { form_->Form_Unload(); });
}

void MainWindow::OnCommand(HWND control, int code) {
  if (form_ == nullptr) return;
  // The user's clicks: a box's toggle raises its click handler.
  if (code == BN_CLICKED) {
    if (control == button1_) Raise("PushButton1_Click", [this] { form_->PushButton1_Click(); });
    if (control == button2_) Raise("PushButton2_Click", [this] { form_->PushButton2_Click(); });
    if (control == button3_) Raise("PushButton3_Click", [this] { form_->PushButton3_Click(); });
    if (control == check1_) Raise("Check1_Click", [this] { check1Control_->Toggle(); });
    if (control == check3_) Raise("Check3_Click", [this] { check3Control_->Toggle(); });
    if (control == check8_) Raise("Check8_Click", [this] { check8Control_->Toggle(); });
  } else if (control == combo1_ && code == CBN_SELCHANGE) {
    Raise("Combo1_Click", [this] { form_->Combo1_Click(); });
  }
}

// Events that come before Attach are silently dropped here. The name goes along with the handler
// to label it.
void MainWindow::Raise(const char* name, const std::function<void()>& handler) {
  // A failure must never unwind through the system's code that called the window procedure.
  if (form_ != nullptr) form_->FromWindow(name, handler);
}

void MainWindow::OnMouseMove(HWND over) {
  if (form_ == nullptr) return;
  if (over == button1_) return form_->PushButton1_MouseMove();
  if (over == button2_) return form_->PushButton2_MouseMove();
  if (over == button3_) return form_->PushButton3_MouseMove();
  // The column header is a child window of the list, so its parent is checked too.
  if (over == list1_ || GetParent(over) == list1_) return form_->ListView1_MouseMove();
  if (over == frame1_) return form_->Frame1_MouseMove();
  if (over == frame2_) return form_->Frame2_MouseMove();
  if (over == frame3_) return form_->Frame3_MouseMove();
  if (over != window_) return;  // the drop-down list and the check boxes have no handler
  // Frames let the mouse through to the window; their area still counts as theirs.
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(window_, &at);
  if (Inside(layout::kFrame1, at, dpi_)) return form_->Frame1_MouseMove();
  if (Inside(layout::kFrame2, at, dpi_)) return form_->Frame2_MouseMove();
  if (Inside(layout::kFrame3, at, dpi_)) return form_->Frame3_MouseMove();
  form_->Form_MouseMove();
}

// Controls without a colour of their own get the main window's. The text background is set to the
// same colour as the returned brush; otherwise labels would sit on patches of another colour.
HBRUSH MainWindow::OnColor(HDC dc, HWND control) {
  platform::BackColor color = mainControl_->BackColor();
  if (control == frame1_) color = frame1Control_->BackColor();
  if (control == frame2_) color = frame2Control_->BackColor();
  if (control == frame3_) color = frame3Control_->BackColor();
  if (control == check1_) color = check1Control_->BackColor();
  if (control == check3_) color = check3Control_->BackColor();
  if (control == check8_) color = check8Control_->BackColor();
  SetBkColor(dc, ColorFor(color));
  return BrushFor(color);
}

void MainWindow::OnDeviceChange(WPARAM event, LPARAM data) {
  if (form_ == nullptr || data == 0) return;
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  // Only volumes carry a unit mask; other devices are told with none, as the handlers expect.
  if (header->dbch_devicetype != DBT_DEVTYP_VOLUME) {
    const auto type = static_cast<std::int32_t>(header->dbch_devicetype);
    if (event == DBT_DEVICEARRIVAL) {
      Raise("SysInfo1_DeviceArrival", [&] { form_->SysInfo1_DeviceArrival(type, 0, "", 0); });
    } else {
      Raise("SysInfo1_DeviceRemoveComplete",
            [&] { form_->SysInfo1_DeviceRemoveComplete(type, 0, "", 0); });
    }
    return;
  }
  LPARAM mask = 0;
  if (header->dbch_size >= sizeof(DEV_BROADCAST_VOLUME)) {
    mask = static_cast<LPARAM>(reinterpret_cast<const DEV_BROADCAST_VOLUME*>(data)->dbcv_unitmask);
  }
  if (PostMessageW(window_, kVolumeChangeMessage, event, mask) == 0) {
    // A full queue: handled here rather than lost.
    OnVolumeChange(event, static_cast<std::int32_t>(mask));
  }
}

void MainWindow::OnVolumeChange(WPARAM event, std::int32_t mask) {
  if (form_ == nullptr) return;
  const auto type = static_cast<std::int32_t>(DBT_DEVTYP_VOLUME);
  if (event == DBT_DEVICEARRIVAL) {
    Raise("SysInfo1_DeviceArrival", [&] { form_->SysInfo1_DeviceArrival(type, mask, "", 0); });
  } else {
    Raise("SysInfo1_DeviceRemoveComplete",
          [&] { form_->SysInfo1_DeviceRemoveComplete(type, mask, "", 0); });
  }
}

// The narrow registration makes this an ANSI window, so its text messages arrive in the ANSI code
// page. It has no WS_VISIBLE, and the tool window style would keep it off the taskbar. The caller
// gets the only handle kept.
HWND CreateTrayWindow(HINSTANCE instance) {
  WNDCLASSEXA trayClass{};
  trayClass.cbSize = sizeof trayClass;
  trayClass.lpfnWndProc = &DefWindowProcA;
  trayClass.hInstance = instance;
  trayClass.lpszClassName = kTrayWindowClass;
  if (RegisterClassExA(&trayClass) == 0) platform::windows::ThrowLastError();
  HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, kTrayWindowClass, "", WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, instance, nullptr);
  if (window == nullptr) platform::windows::ThrowLastError();
  return window;
}

}  // namespace dw::app::win32
