#include "app/win32/win32_dialogs.h"

#include <algorithm>
#include <optional>

#include "platform/windows/text_encoding.h"

namespace dw::app::win32 {

namespace win = platform::windows;

TaskDialogFunction FindTaskDialog() {
  // The manifest makes comctl32 6 the one loaded; an older one exports no task dialog.
  HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
  if (comctl == nullptr) comctl = LoadLibraryW(L"comctl32.dll");
  if (comctl == nullptr) return nullptr;
  const FARPROC found = GetProcAddress(comctl, "TaskDialogIndirect");
  // Through the generic function type, which any function pointer may be cast to and from.
  return reinterpret_cast<TaskDialogFunction>(reinterpret_cast<void (*)()>(found));
}

int Win32Dialogs::Show(const std::string& title, const std::string& text, UINT style) {
  // A scan started by an arriving drive may ask while the window is hidden in the tray: the box
  // must still come to the front.
  return MessageBoxW(owner_, win::Utf8ToWide(text).c_str(), win::Utf8ToWide(title).c_str(),
                     style | MB_SETFOREGROUND);
}

namespace {

struct ButtonSearch {
  int id;
  HWND found;
};

// The dialog's push button `id`, wherever it sits among the dialog's descendants.
HWND FindButton(HWND dialog, int id) {
  ButtonSearch search{id, nullptr};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<ButtonSearch*>(data);
        wchar_t cls[16] = L"";
        GetClassNameW(child, cls, 16);
        if (GetDlgCtrlID(child) == s->id && _wcsicmp(cls, L"Button") == 0) s->found = child;
        return s->found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

constexpr UINT_PTR kEscapeAsClose = 1;

// Escape reaches the dialog as the command of a Cancel button the question does not have. Some
// task dialogs (Wine's) ignore that command even with cancellation allowed, so it becomes the
// close box's message, which every task dialog answers with a cancel.
LRESULT CALLBACK EscapeAsClose(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                               DWORD_PTR) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED &&
      lParam == 0) {
    return DefSubclassProc(dialog, WM_CLOSE, 0, 0);
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(dialog, &EscapeAsClose, id);
  return DefSubclassProc(dialog, message, wParam, lParam);
}

// Wine's task dialog makes its details toggle (an owner-drawn button) as wide as the text alone,
// then draws the text beside an arrow, so the last word wraps out of sight. The toggle is widened
// to hold both on one line, short of the buttons beside it. Other task dialogs have no such
// button and are left alone.
void WidenDetailsToggle(HWND dialog) {
  HWND toggle = nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr && toggle == nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[16] = L"";
    GetClassNameW(child, cls, 16);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(cls, L"Button") == 0 && (style & BS_TYPEMASK) == BS_OWNERDRAW) toggle = child;
  }
  if (toggle == nullptr) return;
  RECT box{};
  GetWindowRect(toggle, &box);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&box), 2);
  wchar_t text[128] = L"";
  GetWindowTextW(toggle, text, 128);
  HDC dc = GetDC(toggle);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(toggle, WM_GETFONT, 0, 0)));
  RECT line{};
  DrawTextW(dc, text, -1, &line, DT_CALCRECT | DT_SINGLELINE);
  int zero = 0;
  GetCharWidth32W(dc, L'0', L'0', &zero);
  SelectObject(dc, old);
  ReleaseDC(toggle, dc);
  // The arrow is about as wide as the toggle is tall, with half a digit's gap before the text.
  const int height = box.bottom - box.top;
  int need = height + zero / 2 + (line.right - line.left) + zero;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    RECT other{};
    GetWindowRect(child, &other);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&other), 2);
    const bool besideIt = child != toggle && IsWindowVisible(child) && other.left >= box.right &&
                          other.top < box.bottom && other.bottom > box.top;
    if (besideIt) need = std::min(need, static_cast<int>(other.left - box.left) - zero);
  }
  if (need <= box.right - box.left) return;
  SetWindowPos(toggle, nullptr, 0, 0, need, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(toggle, nullptr, TRUE);
}

HRESULT CALLBACK QuestionEvents(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
  auto& question = *reinterpret_cast<Win32Dialogs::OpenQuestion*>(data);
  const int defaultButton = question.defaultButton;
  if (notification == TDN_DESTROYED) question.dialog = nullptr;
  if (notification == TDN_CREATED) {
    question.dialog = dialog;
    SetWindowSubclass(dialog, &EscapeAsClose, kEscapeAsClose, 0);
    WidenDetailsToggle(dialog);
  }
  if (notification == TDN_EXPANDO_BUTTON_CLICKED) {
    // Folding and unfolding lays the dialog out again.
    WidenDetailsToggle(dialog);
    // Showing the details leaves the keyboard focus on their toggle, where Enter would fold them
    // again; the focus goes back to the default button so that Enter still answers. Posted, so
    // that the dialog finishes its own handling of the click first.
    HWND button = FindButton(dialog, static_cast<int>(defaultButton));
    if (button != nullptr) {
      PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
    }
  }
  return S_OK;
}

}  // namespace

std::optional<int> Win32Dialogs::ShowTaskDialog(const std::string& title, const std::string& text,
                                                const std::string& details, int defaultButton) {
  const std::wstring wideTitle = win::Utf8ToWide(title);
  const std::wstring wideText = win::Utf8ToWide(text);
  const std::wstring wideDetails = win::Utf8ToWide(details);
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner_;
  // Escape and the close box leave the question, as No. The dialog comes to the front by itself
  // (no TDF_NO_SET_FOREGROUND), also over a window in the tray. The dialog grows with the
  // question and its details, so a long path is shown whole.
  config.dwFlags = TDF_SIZE_TO_CONTENT | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
  config.pszWindowTitle = wideTitle.c_str();
  config.pszContent = wideText.c_str();
  config.nDefaultButton = defaultButton;
  OpenQuestion question{defaultButton, nullptr};
  OpenQuestion* const outer = open_;  // a question asked while another waits
  open_ = &question;
  config.pfCallback = &QuestionEvents;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&question);
  if (!details.empty()) {
    config.pszExpandedInformation = wideDetails.c_str();
    config.pszCollapsedControlText = L"Show &Details";
    config.pszExpandedControlText = L"Hide &Details";
  }
  int button = 0;
  const HRESULT shown = taskDialog_(&config, &button, nullptr, nullptr);
  open_ = outer;
  if (FAILED(shown)) return std::nullopt;
  return button;
}

void Win32Dialogs::CloseQuestion() {
  if (open_ != nullptr && open_->dialog != nullptr) {
    SendMessageW(open_->dialog, TDM_CLICK_BUTTON, IDNO, 0);
  }
}

platform::Answer Win32Dialogs::AskOnce(const std::string& title, const std::string& text,
                                       const std::string& details, int defaultButton) {
  const std::string shownTitle = title.empty() ? applicationTitle_() : title;
  std::optional<int> button;
  if (taskDialog_ != nullptr) button = ShowTaskDialog(shownTitle, text, details, defaultButton);
  // Only a task dialog that could not be made falls back to the plain message box, which has no
  // place for the details; the question keeps exactly its text. Any answer but Yes is No.
  if (!button) {
    button =
        Show(shownTitle, text, MB_YESNO | (defaultButton == IDNO ? MB_DEFBUTTON2 : MB_DEFBUTTON1));
  }
  return *button == IDYES ? platform::Answer::kYes : platform::Answer::kNo;
}

platform::Answer Win32Dialogs::Ask(const std::string& title, const std::string& text,
                                   const std::string& details) {
  return AskOnce(title, text, details, IDYES);
}

platform::Answer Win32Dialogs::AskNoByDefault(const std::string& title, const std::string& text) {
  return AskOnce(title, text, "", IDNO);
}

void Win32Dialogs::ShowMessage(const std::string& title, const std::string& text) {
  Show(title.empty() ? applicationTitle_() : title, text, MB_OK);
}

void Win32Dialogs::ShowFailureReport(const std::string& text) {
  Show("Application Error", text, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace dw::app::win32
