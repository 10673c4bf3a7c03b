/*
 * Wraps native Win32 controls behind the platform interfaces, converting text between UTF-8 and
 * UTF-16 on the way in and out. Captions, check boxes and combo boxes keep their state in the
 * control itself and read it back by message. The history list works the other way: the strings
 * live in `items_`, the list view is told only their count, and it fetches each text through
 * FillDisplayInfo. A subclass procedure on that list drives its tip from mouse, scroll and key
 * messages. Frames, check boxes and the pointer hold a colour or shape for whoever paints them.
 */
#include "app/win32/win32_controls.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "app/win32/layout.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"

namespace dw::app::win32 {

namespace win = platform::windows;

namespace {

std::wstring WindowText(HWND window) {
  // The reported length leaves out the terminator and may exceed the real one, so the buffer gets
  // one more character and is then cut to the count actually copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

COLORREF ColorFor(platform::BackColor color) {
  return color == platform::BackColor::kWhite ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE);
}

// Both brushes belong to the system, so the caller must not delete them.
HBRUSH BrushFor(platform::BackColor color) {
  return color == platform::BackColor::kWhite ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))
                                              : GetSysColorBrush(COLOR_BTNFACE);
}

std::string Win32Caption::Caption() const {
  return win::WideToUtf8(WindowText(window_));
}

void Win32Caption::SetCaption(const std::string& text) {
  SetWindowTextW(window_, win::Utf8ToWide(text).c_str());
}

bool Win32CheckBox::Checked() const {
  return SendMessageW(box_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// BM_SETCHECK raises no click notification, so the handler is called from here, after the box has
// changed: a handler that asks Checked() sees the new value. Setting the value it already has does
// nothing, which also ends a handler that sets the same value again.
void Win32CheckBox::SetChecked(bool checked) {
  if (checked == Checked()) return;
  SendMessageW(box_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (onClick_) onClick_();
}

bool Win32CheckBox::Visible() const {
  // The box's own style bit is read because IsWindowVisible would also say no while a parent is
  // hidden.
  return (GetWindowLongPtrW(box_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32CheckBox::SetVisible(bool visible) {
  ShowWindow(box_, visible ? SW_SHOWNA : SW_HIDE);
}

void Win32CheckBox::SetBackColor(platform::BackColor color) {
  color_ = color;
  InvalidateRect(box_, nullptr, TRUE);
}

void Win32ComboBox::Clear() {
  SendMessageW(combo_, CB_RESETCONTENT, 0, 0);
}

void Win32ComboBox::AddItem(const std::string& text) {
  SendMessageW(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Utf8ToWide(text).c_str()));
}

int Win32ComboBox::ListCount() const {
  return static_cast<int>(SendMessageW(combo_, CB_GETCOUNT, 0, 0));
}

std::string Win32ComboBox::ItemText(int index) const {
  const LRESULT length = SendMessageW(combo_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // An index outside the list gives an empty text.
  if (length == CB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(combo_, CB_GETLBTEXT, static_cast<WPARAM>(index),
               reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return win::WideToUtf8(text);
}

int Win32ComboBox::ListIndex() const {
  return static_cast<int>(SendMessageW(combo_, CB_GETCURSEL, 0, 0));
}

void Win32ComboBox::SetListIndex(int index) {
  SendMessageW(combo_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string Win32ComboBox::Text() const {
  const int index = ListIndex();
  return index < 0 ? std::string() : ItemText(index);
}

// Selects the first entry equal to `text`; when none is, the selection stays as it was.
void Win32ComboBox::SetText(const std::string& text) {
  // An exact, case-sensitive match: the list's own search ignores case and matches prefixes.
  for (int i = 0, n = ListCount(); i < n; ++i) {
    if (ItemText(i) == text) {
      SetListIndex(i);
      return;
    }
  }
}

namespace {

constexpr UINT_PTR kHistoryTool = 1;
// Room the list view leaves around a label's text.
constexpr int kLabelPadding = 12;

}  // namespace

// The list view's own label tips (LVS_EX_LABELTIP) are not drawn by every comctl32 (Wine's has
// none), so the list keeps a tip of its own: one tool over the line under the pointer, whose
// text is that line when the line is cut short.
Win32HistoryList::Win32HistoryList(HWND list, std::function<unsigned()> dpi)
    : list_(list), dpi_(std::move(dpi)) {
  tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                         WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, list_, nullptr, nullptr, nullptr);
  if (tip_ == nullptr) platform::windows::ThrowLastError();
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_SUBCLASS lets the tip watch the list's mouse messages by itself, and TTF_TRANSPARENT
  // passes the mouse through the tip to the list beneath.
  tool.uFlags = TTF_SUBCLASS | TTF_TRANSPARENT;
  tool.hwnd = list_;
  tool.uId = kHistoryTool;
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // A line as long as the screen is wide still shows whole, on more than one line.
  SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, GetSystemMetrics(SM_CXSCREEN));
  // The tip stays inactive until TipFollowPointer finds a line that is cut short.
  SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
  // The list now holds this object's address, so the object must stay where it is until the
  // destructor takes the subclass off.
  SetWindowSubclass(list_, &ListEvents, kHistoryTool, reinterpret_cast<DWORD_PTR>(this));
}

Win32HistoryList::~Win32HistoryList() {
  // Either window may already be gone, destroyed along with its parent or owner, hence the checks.
  if (IsWindow(list_)) RemoveWindowSubclass(list_, &ListEvents, kHistoryTool);
  if (IsWindow(tip_)) DestroyWindow(tip_);
}

LRESULT CALLBACK Win32HistoryList::ListEvents(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                              UINT_PTR id, DWORD_PTR self) {
  auto* history = reinterpret_cast<Win32HistoryList*>(self);
  switch (message) {
    case WM_MOUSEMOVE:
      history->TipFollowPointer(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case WM_MOUSEWHEEL:
    case WM_VSCROLL:
    case WM_HSCROLL:
    case WM_KEYDOWN:
      // The lines move under the pointer; the next move finds the one there.
      history->TipOff();
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(list, &ListEvents, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

void Win32HistoryList::TipFollowPointer(POINT at) {
  LVHITTESTINFO hit{};
  hit.pt = at;
  const int item =
      static_cast<int>(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  const bool onLine =
      item >= 0 && static_cast<std::size_t>(item) < items_.size() && (hit.flags & LVHT_ONITEM) != 0;
  // Moving within the line already shown leaves its tip alone; popping it at each move would keep
  // it from staying up.
  if (onLine && item == tipItem_) return;
  TipOff();
  if (!onLine) return;
  // LVM_GETITEMRECT reads the wanted part from `left` before it fills the rectangle.
  RECT label{LVIR_LABEL, 0, 0, 0};
  if (!SendMessageW(list_, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&label))) return;
  const std::wstring& text = items_[static_cast<std::size_t>(item)];
  const int width = static_cast<int>(
      SendMessageW(list_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
  // A text 200 pixels wide needs 212: a label of 212 gets no tip, one of 211 does.
  if (width + kLabelPadding <= label.right - label.left) return;
  tipItem_ = item;
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = list_;
  tool.uId = kHistoryTool;
  tool.rect = label;
  SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  tool.lpszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tip_, TTM_ACTIVATE, TRUE, 0);
}

void Win32HistoryList::TipOff() {
  if (tipItem_ < 0) return;
  tipItem_ = -1;
  SendMessageW(tip_, TTM_POP, 0, 0);
  SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
}

void Win32HistoryList::AddColumn(const std::string& header) {
  std::wstring text = win::Utf8ToWide(header);
  RECT client{};
  GetClientRect(list_, &client);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  column.pszText = text.data();
  // Room is kept for the vertical scroll bar, so its arrival does not bring a horizontal one.
  column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(columns_),
               reinterpret_cast<LPARAM>(&column));
  ++columns_;
}

void Win32HistoryList::SetFirstColumnWidth(double twips) {
  firstColumnTwips_ = twips;
  Rescale();
}

void Win32HistoryList::Rescale() {
  // A negative width means none has been set yet.
  if (firstColumnTwips_ < 0 || columns_ == 0) return;
  const int pixels = TwipsToPixels(static_cast<int>(firstColumnTwips_ + 0.5), dpi_());
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(pixels, 0));
  // A column narrower than the list would leave an empty header beside it that cuts the lines
  // short: the only column reaches the list's edge.
  RECT client{};
  GetClientRect(list_, &client);
  if (columns_ == 1 && pixels < client.right) {
    // For the last column this value stretches it over the rest of the list's width.
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(LVSCW_AUTOSIZE_USEHEADER, 0));
  }
}

void Win32HistoryList::AddItem(const std::string& text) {
  items_.push_back(win::Utf8ToWide(text));
  ShowNewest();
  // A scan's own line is also the selected one, so the eye finds it among the older ones.
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  // Index -1 means every line: the empty state under this mask clears the old selection before the
  // new line takes it.
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list_, LVM_SETITEMSTATE, items_.size() - 1, reinterpret_cast<LPARAM>(&state));
}

void Win32HistoryList::AddItems(const std::vector<std::string_view>& texts) {
  // ShowNewest needs at least one line, as its `size() - 1` would wrap round on an empty list.
  if (texts.empty()) return;
  items_.reserve(items_.size() + texts.size());
  for (const std::string_view text : texts) items_.push_back(win::Utf8ToWide(std::string(text)));
  ShowNewest();
}

void Win32HistoryList::ShowNewest() {
  // The count must reach the control before a new line can be scrolled to or selected.
  // LVSICF_NOSCROLL leaves the scrolling to the next message.
  SendMessageW(list_, LVM_SETITEMCOUNT, items_.size(), LVSICF_NOSCROLL);
  SendMessageW(list_, LVM_ENSUREVISIBLE, items_.size() - 1, FALSE);
}

void Win32HistoryList::ClearItems() {
  // The tip goes first, while `tipItem_` still names an existing line.
  TipOff();
  items_.clear();
  SendMessageW(list_, LVM_SETITEMCOUNT, 0, 0);
}

void Win32HistoryList::FillDisplayInfo(NMHDR* header) const {
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
  LVITEMW& item = info->item;
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
  const auto index = static_cast<std::size_t>(item.iItem);
  // Other columns and an index out of range, a negative one included, answer with an empty text.
  const std::wstring& text = item.iSubItem == 0 && index < items_.size() ? items_[index] : L"";
  // One place is kept for the terminator: a buffer of 260 takes at most 259 characters, and a
  // longer text is cut.
  const std::size_t n = std::min(text.size(), static_cast<std::size_t>(item.cchTextMax - 1));
  std::copy_n(text.c_str(), n, item.pszText);
  item.pszText[n] = L'\0';
}

void Win32Frame::SetBackColor(platform::BackColor color) {
  color_ = color;
  InvalidateRect(frame_, nullptr, TRUE);
}

void Win32Pointer::SetPointer(platform::PointerShape shape) {
  shape_ = shape;
  // Show the change at once when the pointer is over the window, without waiting for a move.
  POINT at{};
  GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  if (under == window_ || (under != nullptr && IsChild(window_, under))) SetCursor(Current());
}

void Win32Pointer::SetCustomCursor(HCURSOR cursor) {
  // The pointer on screen changes only when Current() is next asked for.
  custom_ = cursor;
}

HCURSOR Win32Pointer::Current() const {
  switch (shape_) {
    case platform::PointerShape::kHourglass:
      return LoadCursorW(nullptr, IDC_WAIT);
    case platform::PointerShape::kCustom:
      // Without a loaded cursor the custom shape falls through to the arrow.
      if (custom_ != nullptr) return custom_;
      break;
    case platform::PointerShape::kDefault:
      break;
  }
  return LoadCursorW(nullptr, IDC_ARROW);
}

}  // namespace dw::app::win32
