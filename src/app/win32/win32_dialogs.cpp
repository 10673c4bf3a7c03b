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
// In dialog units: a question of the usual length on one or two lines.
constexpr UINT kQuestionWidth = 300;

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

// Whether every word of `text` fits on a line `width` dialog units wide in the message font the
// dialogs use.
bool LongestWordFits(const std::wstring& text, UINT width) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return true;
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  // A dialog unit is a quarter of the font's average letter, as dialogs count it.
  static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE letters{};
  GetTextExtentPoint32W(dc, kLetters, 52, &letters);
  const LONG room = static_cast<LONG>(width) * ((letters.cx / 26 + 1) / 2) / 4;
  bool fits = true;
  for (std::size_t start = 0; fits && start < text.size();) {
    const std::size_t end = std::min(text.find_first_of(L" \t\n", start), text.size());
    SIZE word{};
    GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(end - start), &word);
    fits = word.cx <= room;
    start = end + 1;
  }
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return fits;
}

// What the dialog's events need of the question.
struct Question {
  int defaultButton;
  std::wstring text;
  std::wstring details;
  HWND owner;
  Win32Dialogs::OpenQuestion* open;  // learns the dialog's window, so it can be closed
};

bool HasAmpersand(const std::wstring& text) {
  return text.find(L'&') != std::wstring::npos;
}

std::wstring DoubledAmpersands(const std::wstring& text) {
  std::wstring doubled;
  for (const wchar_t c : text) {
    doubled += c;
    if (c == L'&') doubled += L'&';
  }
  return doubled;
}

// Whether the dialog shows its texts in static labels that take "&" as an access-key mark (and
// measure the text so): Wine's task dialog does; one drawn by other means has no such label.
bool LabelsTakeAccessKeys(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[16] = L"";
    GetClassNameW(child, cls, 16);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(cls, L"Static") == 0 && (style & SS_TYPEMASK) != SS_ICON &&
        (style & SS_NOPREFIX) == 0) {
      return true;
    }
  }
  return false;
}

// Names and a shortcut's arguments come from the drive and must read exactly as they are: where
// the labels take "&" as an access-key mark, the texts are given again with each one doubled,
// which the dialog measures and draws as a single "&". The dialog lays itself out again.
void ShowAmpersandsLiterally(HWND dialog, const Question& question) {
  if (!HasAmpersand(question.text) && !HasAmpersand(question.details)) return;
  if (!LabelsTakeAccessKeys(dialog)) return;
  const std::wstring text = DoubledAmpersands(question.text);
  SendMessageW(dialog, TDM_SET_ELEMENT_TEXT, TDE_CONTENT, reinterpret_cast<LPARAM>(text.c_str()));
  if (!question.details.empty()) {
    const std::wstring details = DoubledAmpersands(question.details);
    SendMessageW(dialog, TDM_SET_ELEMENT_TEXT, TDE_EXPANDED_INFORMATION,
                 reinterpret_cast<LPARAM>(details.c_str()));
  }
}

RECT WorkAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

// Puts the dialog's top-left corner at (x, y), moved as little as it takes to be whole on the
// screen where it fits, its caption in reach where it does not.
void PlaceOnScreen(HWND dialog, const RECT& work, LONG x, LONG y) {
  RECT box{};
  GetWindowRect(dialog, &box);
  x = std::max(work.left, std::min(x, work.right - (box.right - box.left)));
  y = std::max(work.top, std::min(y, work.bottom - (box.bottom - box.top)));
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Every question opens centred over the window, or on its screen while the window is hidden or
// minimised. Some task dialogs (Wine's) centre only the first of a process and put the later
// ones at the window's corner, over its caption.
void CentreOverOwner(HWND dialog, HWND owner) {
  const RECT work = WorkAreaOf(owner != nullptr ? owner : dialog);
  RECT over = work;
  if (owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &over);
  RECT box{};
  GetWindowRect(dialog, &box);
  PlaceOnScreen(dialog, work, over.left + (over.right - over.left - (box.right - box.left)) / 2,
                over.top + (over.bottom - over.top - (box.bottom - box.top)) / 2);
}

HRESULT CALLBACK QuestionEvents(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR data) {
  const auto& question = *reinterpret_cast<const Question*>(data);
  const int defaultButton = question.defaultButton;
  if (notification == TDN_DESTROYED) question.open->dialog = nullptr;
  if (notification == TDN_CREATED) {
    question.open->dialog = dialog;
    SetWindowSubclass(dialog, &EscapeAsClose, kEscapeAsClose, 0);
    ShowAmpersandsLiterally(dialog, question);
    WidenDetailsToggle(dialog);
    CentreOverOwner(dialog, question.owner);
  }
  if (notification == TDN_EXPANDO_BUTTON_CLICKED) {
    // Folding and unfolding lays the dialog out again; opened details grow it downwards, and it
    // moves up as far as they need to show.
    WidenDetailsToggle(dialog);
    RECT box{};
    GetWindowRect(dialog, &box);
    PlaceOnScreen(dialog, WorkAreaOf(dialog), box.left, box.top);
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
  // (no TDF_NO_SET_FOREGROUND), also over a window in the tray. The dialog grows in height with
  // the question and its details, so a long path is shown whole.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
  config.pszWindowTitle = wideTitle.c_str();
  config.pszContent = wideText.c_str();
  config.nDefaultButton = defaultButton;
  // One width for every question, so Yes stays under the pointer from one to the next. Only a
  // word too long for it (a name of hundreds of letters, which no line break can help) lets
  // the dialog grow to show as much of it as the screen holds.
  if (LongestWordFits(wideText, kQuestionWidth)) {
    config.cxWidth = kQuestionWidth;
  } else {
    config.dwFlags |= TDF_SIZE_TO_CONTENT;
  }
  OpenQuestion open{defaultButton, nullptr};
  OpenQuestion* const outer = open_;  // a question asked while another waits
  open_ = &open;
  const Question question{defaultButton, wideText, wideDetails, owner_, &open};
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
