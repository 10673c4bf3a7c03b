#include "app/win32/kept_items_window.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>

#include "app/win32/dpi.h"
#include "app/win32/resource_ids.h"
#include "platform/platform_error.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "scan/date_text.h"
#include "scan/escaped_text.h"
#include "scan/size_text.h"
#include "shell/kept_items_texts.h"

namespace dw::app::win32 {

namespace {

using platform::windows::Utf8ToWide;
using platform::windows::WideToUtf8;

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;
constexpr int kListId = 101, kTotalId = 102, kRestoreId = 103, kForgetId = 104;
constexpr int kColumns = 5;
constexpr int kPathColumn = 2, kSizeColumn = 4;
const char* const kHeaders[kColumns] = {shell::kKeptColumn, shell::kDriveColumn, shell::kPathColumn,
                                        shell::kWasColumn, shell::kSizeColumn};
// Pixels at 100 % scale.
constexpr int kMargin = 8, kButtonWidth = 88, kButtonHeight = 26, kWidth = 640, kHeight = 360;
constexpr int kMinWidth = 400, kMinHeight = 200;

std::uint64_t Bytes(std::int64_t size) {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
}

// Names from a drive, one line each.
std::wstring Shown(const std::string& text) {
  return Utf8ToWide(scan::EscapedText(text));
}

void SetCell(HWND list, int row, int column, const std::wstring& text) {
  LVITEMW cell{};
  cell.iSubItem = column;
  cell.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
}

}  // namespace

std::optional<std::string> AskForFolder(HWND owner, const std::string& caption) {
  // The dialog is a COM object; the thread may already be in an apartment of its own.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  IFileOpenDialog* dialog = nullptr;
  HRESULT result = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog));
  std::optional<std::string> folder;
  if (SUCCEEDED(result)) {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(Utf8ToWide(caption).c_str());
    // In the user's home folder, not the program's working folder.
    IShellItem* home = nullptr;
    if (SUCCEEDED(SHGetKnownFolderItem(FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, IID_IShellItem,
                                       reinterpret_cast<void**>(&home)))) {
      dialog->SetFolder(home);
      home->Release();
    }
    result = dialog->Show(owner);
    IShellItem* item = nullptr;
    if (SUCCEEDED(result)) result = dialog->GetResult(&item);
    PWSTR path = nullptr;
    if (SUCCEEDED(result)) result = item->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (SUCCEEDED(result)) folder = WideToUtf8(path);
    if (path != nullptr) CoTaskMemFree(path);
    if (item != nullptr) item->Release();
    dialog->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  // A cancelled dialog is the user's answer; anything else is a failure to report.
  if (FAILED(result) && result != HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
    platform::windows::ThrowError(static_cast<DWORD>(result));
  }
  return folder;
}

KeptItemsWindow::KeptItemsWindow(HINSTANCE instance)
    : instance_(instance), folderPrompt_(&AskForFolder) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &KeptItemsWindow::Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kAppIconId));
  windowClass.lpszClassName = kKeptItemsWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    platform::windows::ThrowLastError();
  }
  window_ = CreateWindowExW(kExStyle, kKeptItemsWindowClass,
                            Utf8ToWide(shell::kKeptItemsTitle).c_str(), kStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr, instance, this);
  if (window_ == nullptr) platform::windows::ThrowLastError();
  dpi_ = DpiOf(window_);
  CreateControls();
  ApplyFont();
  SetWindowPos(window_, nullptr, 0, 0, Scaled(kWidth), Scaled(kHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  UpdateButtons();
}

KeptItemsWindow::~KeptItemsWindow() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (font_ != nullptr) DeleteObject(font_);
}

int KeptItemsWindow::Scaled(int pixels) const {
  return MulDiv(pixels, static_cast<int>(dpi_), 96);
}

void KeptItemsWindow::CreateControls() {
  const auto make = [&](const wchar_t* cls, const std::string& text, DWORD style, int id,
                        DWORD exStyle = 0) {
    HWND control = CreateWindowExW(
        exStyle, cls, Utf8ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10,
        window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (control == nullptr) platform::windows::ThrowLastError();
    return control;
  };
  list_ = make(WC_LISTVIEWW, "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
               kListId, WS_EX_CLIENTEDGE);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER,
               LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const int widths[kColumns] = {130, 130, 260, 120, 80};
  for (int c = 0; c < kColumns; ++c) {
    std::wstring header = Utf8ToWide(kHeaders[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = c == kSizeColumn ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = Scaled(widths[c]);
    column.pszText = header.data();
    column.iSubItem = c;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                 reinterpret_cast<LPARAM>(&column));
  }
  total_ = make(WC_STATICW, "", SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, kTotalId);
  restore_ = make(WC_BUTTONW, shell::kRestoreButton, BS_PUSHBUTTON | WS_TABSTOP, kRestoreId);
  forget_ = make(WC_BUTTONW, shell::kForgetButton, BS_PUSHBUTTON | WS_TABSTOP, kForgetId);
}

void KeptItemsWindow::ApplyFont() {
  // The desktop's message font, at this monitor's scale.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
  HDC screen = GetDC(nullptr);
  const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi_),
                                          systemDpi > 0 ? systemDpi : 96);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  if (font == nullptr) return;
  for (HWND control : {list_, total_, restore_, forget_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  if (font_ != nullptr) DeleteObject(font_);
  font_ = font;
}

void KeptItemsWindow::Layout() {
  RECT client{};
  GetClientRect(window_, &client);
  const int right = static_cast<int>(client.right);
  const int margin = Scaled(kMargin), width = Scaled(kButtonWidth), height = Scaled(kButtonHeight);
  // The buttons and the total along the bottom, the list above them.
  const int row = static_cast<int>(client.bottom) - margin - height;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(list_, nullptr, margin, margin, std::max(0, right - 2 * margin),
               std::max(0, row - 2 * margin), flags);
  SetWindowPos(forget_, nullptr, right - margin - width, row, width, height, flags);
  SetWindowPos(restore_, nullptr, right - 2 * (margin + width), row, width, height, flags);
  SetWindowPos(total_, nullptr, margin, row, std::max(0, right - 2 * (width + margin) - 2 * margin),
               height, flags);
  InvalidateRect(window_, nullptr, TRUE);
}

void KeptItemsWindow::Centre() {
  RECT around{}, frame{};
  if (anchor_ != nullptr && IsWindowVisible(anchor_) && !IsIconic(anchor_)) {
    GetWindowRect(anchor_, &around);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(
            MonitorFromWindow(anchor_ != nullptr ? anchor_ : window_, MONITOR_DEFAULTTOPRIMARY),
            &monitor)) {
      return;
    }
    around = monitor.rcWork;
  }
  GetWindowRect(window_, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  SetWindowPos(window_, nullptr, (around.left + around.right - width) / 2,
               (around.top + around.bottom - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void KeptItemsWindow::Open() {
  const bool reopened = !IsWindowVisible(window_);
  Refresh();
  // Opened again, it shows the newest entry, whatever was chosen the time before.
  if (reopened && !items_.empty()) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                 reinterpret_cast<LPARAM>(&state));
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list_, LVM_ENSUREVISIBLE, 0, FALSE);
    UpdateButtons();
  }
  if (!IsWindowVisible(window_)) Centre();
  if (IsIconic(window_)) {
    ShowWindow(window_, SW_RESTORE);
  } else {
    ShowWindow(window_, SW_SHOW);
  }
  SetForegroundWindow(window_);
}

void KeptItemsWindow::Refresh() {
  // The selection survives a refresh when its entry is still there.
  const keep::KeptItem* selected = Selected();
  const std::string selectedId = selected != nullptr ? selected->id : std::string();
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  items_.clear();
  if (store_ != nullptr) {
    try {
      items_ = store_->List();
    } catch (const platform::PlatformError& e) {
      Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
    }
  }
  std::int64_t totalBytes = 0;
  int row = 0;
  bool reselected = false;
  for (const keep::KeptItem& item : items_) {
    // An entry whose manifest cannot be read has no time.
    std::wstring when =
        item.keptTime > 0 ? Utf8ToWide(scan::DateTimeText(*clock_, item.keptTime)) : L"";
    LVITEMW line{};
    line.mask = LVIF_TEXT;
    line.iItem = row;
    line.pszText = when.data();
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&line));
    SetCell(list_, row, 1, Shown(shell::KeptDriveText(item)));
    SetCell(list_, row, 2, Shown(keep::KeptPathText(item)));
    SetCell(list_, row, 3, Utf8ToWide(keep::KeptKindText(item.kind)));
    SetCell(list_, row, kSizeColumn, Utf8ToWide(scan::SizeWithBytesText(Bytes(item.size))));
    if (!selectedId.empty() && item.id == selectedId) {
      reselected = true;
      LVITEMW state{};
      state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      state.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(&state));
    }
    totalBytes += item.size;
    ++row;
  }
  // The first entry is ready for the buttons when no earlier choice is still there.
  if (!reselected && !items_.empty()) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
  }
  FitColumns();
  SetWindowTextW(
      total_,
      Utf8ToWide(shell::KeptTotalText(items_.size(), scan::SizeText(Bytes(totalBytes)))).c_str());
  UpdateButtons();
}

// Every column but the path as wide as its widest text, its heading's included.
void KeptItemsWindow::FitColumns() {
  for (int c = 0; c < kColumns; ++c) {
    if (c == kPathColumn) continue;
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), LVSCW_AUTOSIZE);
    const auto content = SendMessageW(list_, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(c), 0);
    const std::wstring heading = Utf8ToWide(kHeaders[c]);
    const auto headingWidth =
        SendMessageW(list_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(heading.c_str())) +
        Scaled(16);
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c),
                 MAKELPARAM(static_cast<int>(std::max(content, headingWidth)), 0));
  }
}

const keep::KeptItem* KeptItemsWindow::Selected() const {
  const auto row = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
  if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return nullptr;
  return &items_[static_cast<std::size_t>(row)];
}

void KeptItemsWindow::UpdateButtons() {
  const bool any = Selected() != nullptr && store_ != nullptr;
  EnableWindow(restore_, any);
  EnableWindow(forget_, any);
}

int KeptItemsWindow::Show(const std::string& text, UINT style) {
  return MessageBoxW(window_, Utf8ToWide(text).c_str(), Utf8ToWide(shell::kKeptItemsTitle).c_str(),
                     style);
}

void KeptItemsWindow::RestoreSelected() {
  const keep::KeptItem* selected = Selected();
  if (selected == nullptr || store_ == nullptr) return;
  const keep::KeptItem item = *selected;  // the refresh below replaces the rows
  if (const auto question = keep::WormRestoreQuestion(item)) {
    if (Show(scan::EscapedText(*question), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
      return;
    }
  }
  try {
    std::optional<std::string> folder;
    keep::RestoreOutcome outcome = keep::RestoreOutcome::kRestored;
    RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
      outcome = store_->Restore(item.id, std::nullopt, &progress);
    });
    if (outcome != keep::RestoreOutcome::kRestored) {
      // Why the chooser opens, before it does.
      Show(shell::RestoreRefusedMessage(item, outcome), MB_OK | MB_ICONINFORMATION);
      folder = folderPrompt_(window_, shell::FolderPromptCaption(item));
      if (!folder) return;  // the user changed their mind
      RunWork("Restoring", item, [&](platform::WorkProgress& progress) {
        store_->Restore(item.id, folder, &progress);
      });
    }
    Refresh();
    OfferToForget(item, folder);
  } catch (const platform::WorkCancelled& cancelled) {
    // Nothing was restored; only what could not be cleaned up is worth a box.
    if (!cancelled.Note().empty()) Show(cancelled.Note(), MB_OK | MB_ICONEXCLAMATION);
    Refresh();
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
    Refresh();
  }
}

void KeptItemsWindow::RunWork(const std::string& what, const keep::KeptItem& item,
                              const std::function<void(platform::WorkProgress&)>& action) {
  platform::RunLongWork(work_, what, item.drivePath, action);
}

void KeptItemsWindow::OfferToForget(const keep::KeptItem& item,
                                    const std::optional<std::string>& folder) {
  if (Show(shell::ForgetRestoredQuestion(item, folder),
           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  try {
    store_->Forget(item.id);
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
  }
  Refresh();
}

void KeptItemsWindow::ForgetSelected() {
  const keep::KeptItem* selected = Selected();
  if (selected == nullptr || store_ == nullptr) return;
  const keep::KeptItem item = *selected;
  // Forgetting cannot be undone, so a hasty Enter keeps the entry.
  if (Show(shell::ForgetQuestion(item), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    return;
  }
  try {
    RunWork("Forgetting", item,
            [&](platform::WorkProgress& progress) { store_->Forget(item.id, &progress); });
  } catch (const platform::WorkCancelled&) {
    // Cancelled before the deletion began: the copy is still there.
  } catch (const platform::PlatformError& e) {
    Show(scan::EscapedText(e.what()), MB_OK | MB_ICONEXCLAMATION);
  }
  Refresh();
}

LRESULT CALLBACK KeptItemsWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<KeptItemsWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr || self->window_ == nullptr || self->list_ == nullptr) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT KeptItemsWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      // Escape, through the dialog keys of the message loop, closes it as it does a dialog.
      if (LOWORD(wParam) == IDCANCEL && control == nullptr) {
        ShowWindow(window_, SW_HIDE);
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && control == restore_) RestoreSelected();
      if (HIWORD(wParam) == BN_CLICKED && control == forget_) ForgetSelected();
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == list_ && header->code == LVN_ITEMCHANGED) UpdateButtons();
      if (header->hwndFrom == list_ && header->code == NM_DBLCLK) RestoreSelected();
      break;
    }
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      limits->ptMinTrackSize = {Scaled(kMinWidth), Scaled(kMinHeight)};
      return 0;
    }
    case WM_DPICHANGED: {
      dpi_ = HIWORD(wParam);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyFont();
      Layout();
      return 0;
    }
    case WM_CLOSE:
      // Closing only hides it; the menus show it again.
      ShowWindow(window_, SW_HIDE);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace dw::app::win32
