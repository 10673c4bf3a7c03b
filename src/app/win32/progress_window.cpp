/*
 * Builds a small caption window that shows how far long file work has got and passes on a request
 * to cancel it. The constructor registers the window class, creates the window and its controls,
 * and shows them. Update then copies each progress reading into the labels and bar. The button,
 * Escape and the close box all reach Cancel through the window procedure, which finds its object
 * in the window's user data. Only the destructor takes the window down.
 */
#include "app/win32/progress_window.h"

#include <commctrl.h>

#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "scan/texts/progress_text.h"

namespace dw::app::win32 {

namespace {

using platform::windows::Utf8ToWide;

constexpr int kWidth = 420, kMargin = 12, kLine = 20, kBar = 18, kButtonWidth = 88,
              kButtonHeight = 26;

// A class name can be registered just once per module, so a second progress window finds the class
// known and returns early.
void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (GetClassInfoExW(instance, kProgressWindowClass, &known)) return;
  WNDCLASSEXW type{};
  type.cbSize = sizeof type;
  type.lpfnWndProc = procedure;
  type.hInstance = instance;
  type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  type.lpszClassName = kProgressWindowClass;
  if (RegisterClassExW(&type) == 0) platform::windows::ThrowLastError();
}

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance, HWND owner, const std::string& name,
                               std::function<void()> onCancel)
    : onCancel_(std::move(onCancel)) {
  RegisterClassOnce(instance, &Procedure);
  // Three labels' worth of lines, the bar, the button and three margins: 36 + 60 + 18 + 26 = 140
  // pixels of client area, which AdjustWindowRectEx then grows by the frame.
  const int height = kMargin * 3 + kLine * 3 + kBar + kButtonHeight;
  RECT frame{0, 0, kWidth, height};
  // Clipping its controls keeps a repaint of the background from wiping their labels until
  // they draw again.
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  // MessagePump::Dispatch gives dialog keys to windows with WS_EX_CONTROLPARENT; without it Escape
  // would not become IDCANCEL here.
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int outerWidth = frame.right - frame.left, outerHeight = frame.bottom - frame.top;
  // Centred over the window it belongs to, or the screen.
  RECT over{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner != nullptr && IsWindowVisible(owner)) GetWindowRect(owner, &over);
  // With an owner from 100 to 1100 and an outer width of 426, x is 100 + (1000 - 426) / 2 = 387.
  const int x = over.left + (over.right - over.left - outerWidth) / 2;
  const int y = over.top + (over.bottom - over.top - outerHeight) / 2;
  wchar_t title[256] = L"";
  if (owner != nullptr) GetWindowTextW(owner, title, 256);
  window_ = CreateWindowExW(exStyle, kProgressWindowClass, title, style, x, y, outerWidth,
                            outerHeight, owner, nullptr, instance, this);
  if (window_ == nullptr) platform::windows::ThrowLastError();

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // If the query fails, font_ stays null and the controls keep their default font.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  const auto control = [&](const wchar_t* type, const std::wstring& text, DWORD extra, int id,
                           int left, int top, int width, int heightOf) {
    HWND made = CreateWindowExW(
        0, type, text.c_str(), WS_CHILD | WS_VISIBLE | extra, left, top, width, heightOf, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (made != nullptr && font_ != nullptr) {
      SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    return made;
  };
  const int inner = kWidth - 2 * kMargin;
  int top = kMargin;
  what_ = control(WC_STATICW, L"", SS_NOPREFIX, kProgressWhatId, kMargin, top, inner, kLine);
  top += kLine;
  // SS_NOPREFIX shows an ampersand in a name as it is, and SS_PATHELLIPSIS shortens a long path in
  // its middle.
  name_ = control(WC_STATICW, Utf8ToWide(name), SS_NOPREFIX | SS_PATHELLIPSIS, kProgressNameId,
                  kMargin, top, inner, kLine);
  top += kLine + kMargin / 2;
  bar_ = control(PROGRESS_CLASSW, L"", 0, kProgressBarId, kMargin, top, inner, kBar);
  // The range matches the per-mille position that Update sends.
  SendMessageW(bar_, PBM_SETRANGE32, 0, 1000);
  top += kBar + kMargin;
  count_ = control(WC_STATICW, L"", SS_NOPREFIX, kProgressCountId, kMargin, top + 4,
                   inner - kButtonWidth - kMargin, kLine);
  cancel_ = control(WC_BUTTONW, L"Cancel", WS_TABSTOP | BS_DEFPUSHBUTTON, IDCANCEL,
                    kWidth - kMargin - kButtonWidth, top, kButtonWidth, kButtonHeight);
  ShowWindow(window_, SW_SHOWNORMAL);
  SetFocus(cancel_);
  // Drawn whole now, before the work's first tick.
  UpdateWindow(window_);
}

ProgressWindow::~ProgressWindow() {
  if (window_ != nullptr) {
    // Messages sent during destruction now find no object and get default handling.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // Deleted after the window, because the controls use the font until they are destroyed.
  if (font_ != nullptr) DeleteObject(font_);
}

void ProgressWindow::Update(const platform::SharedProgress& progress) {
  SetWindowTextW(what_, Utf8ToWide(progress.What()).c_str());
  const std::uint64_t total = progress.Total();
  const bool unknown = total == 0;
  // Switched only when the state changes, so a running animation is not set up again on each
  // update. marquee_ starts false, so a first total of 0 starts it.
  if (unknown != marquee_) {
    // Moving to and fro while how much there is is not known.
    LONG_PTR style = GetWindowLongPtrW(bar_, GWL_STYLE);
    style = unknown ? (style | PBS_MARQUEE) : (style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
    SetWindowLongPtrW(bar_, GWL_STYLE, style);
    SendMessageW(bar_, PBM_SETMARQUEE, unknown, 50);
    marquee_ = unknown;
  }
  if (!unknown) {
    SendMessageW(bar_, PBM_SETPOS, scan::ProgressPermille(progress.Done(), total), 0);
  }
  SetWindowTextW(
      count_,
      Utf8ToWide(scan::ProgressCountText(progress.Done(), total, progress.CountUnit())).c_str());
}

// The button's enabled state also records that cancelling was asked for, so repeated requests call
// onCancel_ no more than once.
void ProgressWindow::Cancel() {
  // The work decides when it can stop; the window goes when it has.
  if (!IsWindowEnabled(cancel_)) return;
  EnableWindow(cancel_, FALSE);
  SetWindowTextW(cancel_, L"Cancelling...");
  if (onCancel_) onCancel_();
}

LRESULT CALLBACK ProgressWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
  // Arrives inside CreateWindowExW, before window_ is set; lpCreateParams is the `this` passed
  // there. Earlier messages find a null pointer and take the default path.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr) {
    if ((message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) || message == WM_CLOSE) {
      self->Cancel();
      // Returning here keeps DefWindowProcW from destroying the window on WM_CLOSE.
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace dw::app::win32
