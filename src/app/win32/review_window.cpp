#include "app/win32/review_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "app/win32/dpi.h"
#include "platform/platform_error.h"
#include "platform/windows/text_encoding.h"
#include "platform/windows/win32_error.h"
#include "shell/review_ticks.h"

namespace dw::app::win32 {

namespace {

using platform::windows::Utf8ToWide;

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
// The dialog's own styles beside the frame's: it comes to the front, as a question does.
constexpr DWORD kDialogStyle = DS_SETFOREGROUND;
// Pixels at 100 % scale.
constexpr int kMargin = 8, kButtonWidth = 88, kButtonHeight = 26, kWidth = 720, kHeight = 560;
// kNameMost caps the width of both name columns, so one very long name cannot push the others out
// of view.
constexpr int kMinWidth = 420, kMinHeight = 300, kNameMost = 420, kDetailsLines = 6;
// The tick boxes' pictures: their place in the list's state images.
constexpr int kCleared = 1, kTicked = 2, kPartly = 3;
// The list's subclass is identified by its procedure together with this number, so removing it
// needs the same pair.
constexpr UINT_PTR kTickKeys = 1;

int PictureOf(shell::ReviewTicks::GroupTick tick) {
  switch (tick) {
    case shell::ReviewTicks::GroupTick::kCleared:
      return kCleared;
    case shell::ReviewTicks::GroupTick::kPartly:
      return kPartly;
    case shell::ReviewTicks::GroupTick::kTicked:
      break;
  }
  return kTicked;
}

// A dialog of the review's own class, titled `title`, with no controls: they are made when it
// starts, at its monitor's scale. The class is what the review is found by from outside.
std::vector<WORD> DialogTemplate(const std::wstring& title) {
  std::vector<WORD> words;
  const auto dword = [&](DWORD value) {
    words.push_back(LOWORD(value));
    words.push_back(HIWORD(value));
  };
  const auto text = [&](const wchar_t* value) {
    for (; *value != L'\0'; ++value) words.push_back(static_cast<WORD>(*value));
    words.push_back(0);
  };
  words.push_back(1);       // the extended template
  words.push_back(0xFFFF);  // its signature
  dword(0);                 // no help
  dword(kExStyle);
  dword(kStyle | kDialogStyle);
  words.push_back(0);                              // no controls
  for (int i = 0; i < 4; ++i) words.push_back(0);  // placed when it starts
  words.push_back(0);                              // no menu
  text(kReviewWindowClass);
  text(title.c_str());
  return words;
}

// A text of the core for an edit box or a label: Windows line breaks.
std::wstring Lines(const std::string& text) {
  // Puts a carriage return before each line feed, so "a\nb" grows from three characters to four.
  // It expects bare line feeds: text that already holds "\r\n" would come out as "\r\r\n".
  std::wstring wide = Utf8ToWide(text), shown;
  shown.reserve(wide.size());
  for (wchar_t c : wide) {
    if (c == L'\n') shown += L'\r';
    shown += c;
  }
  return shown;
}

// The desktop's message font at `dpi`.
HFONT MessageFont(unsigned dpi) {
  // The system gives the font's height for the system DPI, so it is rescaled to the window's. A
  // height of -12 at 96 becomes -18 at 144; the minus sign, which marks a character height,
  // survives the scaling. Returns null when the metrics can't be read, and the callers cope with
  // that. The caller owns the font.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
  HDC screen = GetDC(nullptr);
  const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  metrics.lfMessageFont.lfHeight =
      MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), systemDpi > 0 ? systemDpi : 96);
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace

class Win32WormReview::Window {
 public:
  Window(HINSTANCE instance, HWND owner, const platform::ReviewRequest& request,
         const std::string& title);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Runs the dialog until it is answered, the owner disabled meanwhile.
  platform::ReviewAnswer Run();
  void LeaveAll() {
    if (window_ != nullptr) EndDialog(window_, IDCANCEL);
  }

 private:
  struct Line {
    int group;
    int listed;  // the row's position in its group as listed; -1 for the group's own line
  };

  static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ListInput(HWND list, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Notified(const NMHDR& header);
  void Start(HWND window);
  // The request's row that `item` lists, -1 for a group's own line or no line.
  int RowOf(int item) const;
  HWND Make(const wchar_t* cls, const std::wstring& text, DWORD style, int id, DWORD exStyle = 0);
  void CreateControls();
  void MakeTickPictures();
  void FillList();
  void FitColumns();
  void Place();
  void Layout();
  int Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }
  int TextHeight(HWND control, const std::wstring& text, int width) const;
  void SetPicture(int item, int picture);
  void Toggle(int item);
  void ShowGroupTicks(int group);
  // Lists every group's rows in `column`'s order; a second click on it reverses the order.
  void SortBy(int column);
  void ShowDetails(int item);
  void UpdateOutcome();

  HINSTANCE instance_;
  HWND owner_;
  const platform::ReviewRequest& request_;
  std::string title_;
  shell::ReviewTicks ticks_;
  HWND window_ = nullptr;
  HWND intro_ = nullptr, list_ = nullptr, details_ = nullptr, outcome_ = nullptr;
  HWND clean_ = nullptr, leaveAll_ = nullptr;
  HFONT font_ = nullptr, bold_ = nullptr;
  HIMAGELIST pictures_ = nullptr, indent_ = nullptr;
  unsigned dpi_ = 96;
  std::vector<Line> lines_;     // one for each of the list's items, in its order
  std::vector<int> groupLine_;  // the item of each group's own line
  bool setting_ = false;        // the window itself is changing a tick
  // Only "Clean" cleans: however else the dialog ends, the program ending included, it leaves
  // all.
  platform::ReviewChoice choice_ = platform::ReviewChoice::kLeaveAll;
  std::exception_ptr failure_;  // what kept the dialog from starting
};

Win32WormReview::Window::Window(HINSTANCE instance, HWND owner,
                                const platform::ReviewRequest& request, const std::string& title)
    : instance_(instance), owner_(owner), request_(request), title_(title), ticks_(request) {}

void Win32WormReview::Window::Start(HWND window) {
  window_ = window;
  dpi_ = DpiOf(window_);
  CreateControls();
  FillList();
  FitColumns();
  Place();
  UpdateOutcome();
}

Win32WormReview::Window::~Window() {
  if (font_ != nullptr) DeleteObject(font_);
  if (bold_ != nullptr) DeleteObject(bold_);
  // The list let go of its image lists when it was destroyed (LVS_SHAREIMAGELISTS).
  if (pictures_ != nullptr) ImageList_Destroy(pictures_);
  if (indent_ != nullptr) ImageList_Destroy(indent_);
}

// Creates a visible child of the window with a dummy size of 10 by 10; Layout gives it its real
// place. For a child window the menu argument carries the control's id, which later comes back in
// WM_COMMAND. Throws when the control can't be created.
HWND Win32WormReview::Window::Make(const wchar_t* cls, const std::wstring& text, DWORD style,
                                   int id, DWORD exStyle) {
  HWND control = CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                                 10, 10, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 instance_, nullptr);
  if (control == nullptr) platform::windows::ThrowLastError();
  if (font_ != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

void Win32WormReview::Window::CreateControls() {
  font_ = MessageFont(dpi_);
  if (font_ != nullptr) {
    LOGFONTW bold{};
    GetObjectW(font_, sizeof bold, &bold);
    bold.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectW(&bold);
  }
  // No text from the drive is read for access keys: SS_NOPREFIX, and list and edit boxes take
  // none.
  intro_ = Make(WC_STATICW, Lines(request_.intro), SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL,
                kReviewIntroId);
  list_ = Make(WC_LISTVIEWW, L"",
               LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | WS_TABSTOP,
               kReviewListId, WS_EX_CLIENTEDGE);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  MakeTickPictures();
  SetWindowSubclass(list_, &Window::ListInput, kTickKeys, reinterpret_cast<DWORD_PTR>(this));
  details_ =
      Make(WC_EDITW, L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
           kReviewDetailsId, WS_EX_CLIENTEDGE);
  outcome_ = Make(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, kReviewOutcomeId);
  clean_ = Make(WC_BUTTONW, L"Clean", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK);
  leaveAll_ = Make(WC_BUTTONW, L"Leave all", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL);

  const bool renames = std::any_of(request_.groups.begin(), request_.groups.end(), [](auto& g) {
    return g.action == platform::ReviewAction::kRename;
  });
  std::vector<const wchar_t*> headers{L"Name", L"Size"};
  if (renames) headers.push_back(L"New name");
  for (std::size_t c = 0; c < headers.size(); ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
    column.fmt = c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = Scaled(100);
    column.pszText = const_cast<wchar_t*>(headers[c]);
    column.iSubItem = static_cast<int>(c);
    SendMessageW(list_, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
}

void Win32WormReview::Window::MakeTickPictures() {
  // Tick boxes of three kinds, so that a group partly ticked shows as such. The list's own
  // pictures have two.
  const int size = Scaled(16), box = Scaled(13);
  pictures_ = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 3, 0);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  for (const UINT state :
       {0u, static_cast<UINT>(DFCS_CHECKED), static_cast<UINT>(DFCS_BUTTON3STATE | DFCS_CHECKED)}) {
    HBITMAP picture = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(memory, picture);
    RECT all{0, 0, size, size};
    FillRect(memory, &all, GetSysColorBrush(COLOR_WINDOW));
    RECT frame{(size - box) / 2, (size - box) / 2, (size - box) / 2 + box, (size - box) / 2 + box};
    DrawFrameControl(memory, &frame, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | state);
    SelectObject(memory, old);
    ImageList_AddMasked(pictures_, picture, GetSysColor(COLOR_WINDOW) ^ 0x010101);
    DeleteObject(picture);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(pictures_));
  // The rows are indented under their group by the width of one small picture, and they have
  // none: an empty list of pictures that wide, one pixel high, keeps the lines as tall as text.
  indent_ = ImageList_Create(Scaled(12), 1, ILC_COLOR32, 0, 0);
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(indent_));
}

void Win32WormReview::Window::FillList() {
  std::size_t count = request_.groups.size();
  for (const platform::ReviewGroup& group : request_.groups) count += group.rows.size();
  lines_.reserve(count);
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list_, LVM_SETITEMCOUNT, count, 0);
  setting_ = true;
  const auto add = [&](const std::string& text, int indent) {
    std::wstring wide = Utf8ToWide(text);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_INDENT | LVIF_IMAGE | LVIF_STATE;
    item.iItem = static_cast<int>(lines_.size());
    item.pszText = wide.data();
    item.iIndent = indent;
    item.iImage = I_IMAGENONE;
    item.state = INDEXTOSTATEIMAGEMASK(kTicked);
    item.stateMask = LVIS_STATEIMAGEMASK;
    return static_cast<int>(
        SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  };
  const auto cell = [&](int item, int column, const std::string& text) {
    if (text.empty()) return;
    std::wstring wide = Utf8ToWide(text);
    LVITEMW sub{};
    sub.iSubItem = column;
    sub.pszText = wide.data();
    SendMessageW(list_, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&sub));
  };
  for (std::size_t g = 0; g < request_.groups.size(); ++g) {
    const platform::ReviewGroup& group = request_.groups[g];
    groupLine_.push_back(add(group.heading, 0));
    lines_.push_back({static_cast<int>(g), -1});
    for (std::size_t r = 0; r < group.rows.size(); ++r) {
      const int item = add(group.rows[r].name, 1);
      lines_.push_back({static_cast<int>(g), static_cast<int>(r)});
      cell(item, 1, group.rows[r].size);
      cell(item, 2, group.rows[r].newName);
    }
  }
  // Each box as its row starts; lists tick none of the items they are given.
  SetPicture(-1, kTicked);
  for (std::size_t g = 0; g < request_.groups.size(); ++g) {
    if (ticks_.GroupState(g) == shell::ReviewTicks::GroupTick::kTicked) continue;
    for (std::size_t r = 0; r < request_.groups[g].rows.size(); ++r) {
      if (!ticks_.Ticked(g, r)) SetPicture(groupLine_[g] + 1 + static_cast<int>(r), kCleared);
    }
    ShowGroupTicks(static_cast<int>(g));
  }
  setting_ = false;
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  // The first finding is current, so its evidence shows and Space ticks it at once.
  const int first = lines_.size() > 1 ? 1 : 0;
  LVITEMW focus{};
  focus.state = focus.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list_, LVM_SETITEMSTATE, first, reinterpret_cast<LPARAM>(&focus));
  ShowDetails(first);
}

void Win32WormReview::Window::FitColumns() {
  // Measured from the texts: a longer name is cut in the list, and shows whole in the details.
  const int columns = static_cast<int>(SendMessageW(
      reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0));
  HDC dc = GetDC(list_);
  // Headings are drawn in bold, so the measuring is done in bold as well. Rows in the normal font
  // then come out a little wide rather than cut off.
  HGDIOBJ old = SelectObject(dc, bold_ != nullptr ? bold_ : font_);
  const auto width = [&](const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
  };
  int name = width("Name"), size = width("Size"), newName = width("New name");
  for (const platform::ReviewGroup& group : request_.groups) {
    name = std::max(name, width(group.heading));
    for (const platform::ReviewRow& row : group.rows) {
      // Once the cap is reached, more measuring can't change the column, so the remaining names
      // are skipped. This saves time on long lists.
      if (name < Scaled(kNameMost)) name = std::max(name, width(row.name));
      size = std::max(size, width(row.size));
      newName = std::max(newName, width(row.newName));
    }
  }
  SelectObject(dc, old);
  ReleaseDC(list_, dc);
  // Room for the tick box, the indent and the cell's margins.
  const int extra = Scaled(16 + 12 + 16);
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 0, std::min(name, Scaled(kNameMost)) + extra);
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 1, size + Scaled(16));
  if (columns > 2)
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 2, std::min(newName, Scaled(kNameMost)) + Scaled(16));
}

void Win32WormReview::Window::Place() {
  // As wide as the columns ask, within the work area of the owner's monitor, and centred on the
  // owner when it shows.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(owner_ != nullptr ? owner_ : window_, MONITOR_DEFAULTTOPRIMARY),
                  &monitor);
  const RECT work = monitor.rcWork;
  int columns = 0;
  for (int c = 0; c < 3; ++c)
    columns += static_cast<int>(SendMessageW(list_, LVM_GETCOLUMNWIDTH, c, 0));
  RECT client{0, 0, std::max(Scaled(kWidth), columns + Scaled(2 * kMargin + 24)), Scaled(kHeight)};
  const RECT outer = OuterRectForDpi(client, kStyle, kExStyle, dpi_);
  const int width = std::min<int>(outer.right - outer.left, work.right - work.left);
  // A window manager may frame the window in a title bar of its own, other than the one
  // measured here, and move it down by the difference: one caption's height is left free, so
  // that a window as tall as the screen allows keeps its buttons inside it all the same.
  const int slack = SystemMetricForDpi(SM_CYCAPTION, dpi_);
  const int height = std::min<int>(outer.bottom - outer.top, work.bottom - work.top - slack);
  RECT around = work;
  if (owner_ != nullptr && IsWindowVisible(owner_) && !IsIconic(owner_))
    GetWindowRect(owner_, &around);
  int x = (around.left + around.right - width) / 2, y = (around.top + around.bottom - height) / 2;
  x = std::max<int>(work.left, std::min<int>(x, work.right - width));
  y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
  SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

// Measures wrapped text without drawing it: DT_CALCRECT extends the rectangle downwards to fit.
// The flags follow the intro label's own styles, so lines break here where they break on screen.
// Empty text needs no height, and Layout then leaves out the gap below it as well.
int Win32WormReview::Window::TextHeight(HWND control, const std::wstring& text, int width) const {
  if (text.empty()) return 0;
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, font_);
  RECT need{0, 0, std::max(1, width), 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need,
            DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return need.bottom - need.top;
}

// Places the controls from the client size alone, so it can run again at any resize. At 100 %, a
// client area of 720 by 560 puts the buttons at y = 526, Clean at x = 528 and Leave all at x =
// 624, and leaves 512 pixels for the outcome text. Differences are held at zero or above where a
// small window could make them negative.
void Win32WormReview::Window::Layout() {
  RECT client{};
  GetClientRect(window_, &client);
  const int right = static_cast<int>(client.right), bottom = static_cast<int>(client.bottom);
  const int margin = Scaled(kMargin), buttonWidth = Scaled(kButtonWidth),
            buttonHeight = Scaled(kButtonHeight);
  const int inner = std::max(0, right - 2 * margin);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  TEXTMETRICW metrics{};
  HDC dc = GetDC(window_);
  HGDIOBJ old = SelectObject(dc, font_);
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  const int line = static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading);

  int y = margin;
  const int introHeight = TextHeight(intro_, Lines(request_.intro), inner);
  SetWindowPos(intro_, nullptr, margin, y, inner, introHeight, flags);
  if (introHeight > 0) y += introHeight + margin;

  // From the bottom: the buttons, the outcome line, the details; the list takes the rest.
  const int buttons = bottom - margin - buttonHeight;
  SetWindowPos(leaveAll_, nullptr, right - margin - buttonWidth, buttons, buttonWidth, buttonHeight,
               flags);
  SetWindowPos(clean_, nullptr, right - 2 * (margin + buttonWidth), buttons, buttonWidth,
               buttonHeight, flags);
  const int outcomeWidth = std::max(0, right - 2 * (margin + buttonWidth) - 2 * margin);
  SetWindowPos(outcome_, nullptr, margin, buttons, outcomeWidth, buttonHeight, flags);
  const int room = std::max(0, buttons - margin - y);
  // Six lines of text, but at most a third of the room, so the list keeps the larger share. With
  // 510 pixels free and lines of 15, the details take 96 and the list 510 - 96 - 8 = 406; with 240
  // free, the details get 80.
  const int details = std::min(line * kDetailsLines + Scaled(6), room / 3);
  SetWindowPos(details_, nullptr, margin, buttons - margin - details, inner, details, flags);
  SetWindowPos(list_, nullptr, margin, y, inner, std::max(0, room - details - margin), flags);
  InvalidateRect(window_, nullptr, TRUE);
}

// Changes the tick picture and, thanks to the mask, leaves focus and selection alone. Callers set
// setting_ around it, or Notified refuses the change.
void Win32WormReview::Window::SetPicture(int item, int picture) {
  LVITEMW state{};
  state.state = INDEXTOSTATEIMAGEMASK(picture);
  state.stateMask = LVIS_STATEIMAGEMASK;
  SendMessageW(list_, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
}

void Win32WormReview::Window::ShowGroupTicks(int group) {
  SetPicture(groupLine_[group], PictureOf(ticks_.GroupState(static_cast<std::size_t>(group))));
}

int Win32WormReview::Window::RowOf(int item) const {
  if (item < 0 || item >= static_cast<int>(lines_.size())) return -1;
  const Line line = lines_[static_cast<std::size_t>(item)];
  if (line.listed < 0) return -1;
  return static_cast<int>(
      ticks_.RowAt(static_cast<std::size_t>(line.group), static_cast<std::size_t>(line.listed)));
}

void Win32WormReview::Window::SortBy(int column) {
  const int focused =
      static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  const int focusedGroup =
      focused >= 0 && focused < static_cast<int>(lines_.size()) ? lines_[focused].group : -1;
  const int focusedRow = RowOf(focused);
  ticks_.ClickHeading(static_cast<shell::ReviewColumn>(column));
  const auto cell = [&](int item, int sub, const std::string& text) {
    std::wstring wide = Utf8ToWide(text);
    LVITEMW value{};
    value.iSubItem = sub;
    value.pszText = wide.data();
    SendMessageW(list_, LVM_SETITEMTEXTW, item, reinterpret_cast<LPARAM>(&value));
  };
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  setting_ = true;
  for (std::size_t g = 0; g < request_.groups.size(); ++g) {
    const platform::ReviewGroup& group = request_.groups[g];
    for (std::size_t k = 0; k < group.rows.size(); ++k) {
      const int item = groupLine_[g] + 1 + static_cast<int>(k);
      const std::size_t r = ticks_.RowAt(g, k);
      cell(item, 0, group.rows[r].name);
      cell(item, 1, group.rows[r].size);
      cell(item, 2, group.rows[r].newName);
      SetPicture(item, ticks_.Ticked(g, r) ? kTicked : kCleared);
    }
  }
  setting_ = false;
  // The header shows which column orders the rows, and which way.
  HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int c = 0; c < columns; ++c) {
    HDITEMW heading{};
    heading.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&heading));
    heading.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (c == column) heading.fmt |= ticks_.Ascending() ? HDF_SORTUP : HDF_SORTDOWN;
    SendMessageW(header, HDM_SETITEMW, c, reinterpret_cast<LPARAM>(&heading));
  }
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list_, nullptr, FALSE);
  // The row that was current stays current, where it now is.
  const int focusAfter =
      focusedRow < 0 ? focused
                     : groupLine_[focusedGroup] + 1 +
                           static_cast<int>(ticks_.ListedAt(static_cast<std::size_t>(focusedGroup),
                                                            static_cast<std::size_t>(focusedRow)));
  if (focusAfter >= 0) {
    LVITEMW focus{};
    focus.state = focus.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, focusAfter, reinterpret_cast<LPARAM>(&focus));
    SendMessageW(list_, LVM_ENSUREVISIBLE, focusAfter, FALSE);
    ShowDetails(focusAfter);
  }
}

void Win32WormReview::Window::Toggle(int item) {
  if (item < 0 || item >= static_cast<int>(lines_.size())) return;
  const auto group = static_cast<std::size_t>(lines_[item].group);
  const int row = RowOf(item);
  setting_ = true;
  if (row < 0) {
    ticks_.ToggleGroup(group);
    const bool tick = ticks_.GroupState(group) == shell::ReviewTicks::GroupTick::kTicked;
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    for (std::size_t r = 0; r < request_.groups[group].rows.size(); ++r) {
      SetPicture(item + 1 + static_cast<int>(r), tick ? kTicked : kCleared);
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, FALSE);
  } else {
    ticks_.ToggleRow(group, static_cast<std::size_t>(row));
    SetPicture(item, ticks_.Ticked(group, static_cast<std::size_t>(row)) ? kTicked : kCleared);
  }
  ShowGroupTicks(static_cast<int>(group));
  setting_ = false;
  UpdateOutcome();
}

void Win32WormReview::Window::ShowDetails(int item) {
  const int row = RowOf(item);
  const std::string& details =
      row < 0 ? std::string() : request_.groups[lines_[item].group].rows[row].details;
  SetWindowTextW(details_, Lines(details).c_str());
}

void Win32WormReview::Window::UpdateOutcome() {
  SetWindowTextW(outcome_, Utf8ToWide(ticks_.OutcomeText()).c_str());
}

LRESULT Win32WormReview::Window::Notified(const NMHDR& header) {
  if (header.hwndFrom != list_) return 0;
  if (header.code == LVN_ITEMCHANGING) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    const bool tickChange = (change.uChanged & LVIF_STATE) != 0 &&
                            ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0;
    // The window decides what a click or Space on a box means (ListInput); the list would step
    // through the three pictures, or leave a partly ticked group alone.
    return tickChange && !setting_ ? TRUE : FALSE;
  }
  if (header.code == LVN_COLUMNCLICK) {
    SortBy(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
    return 0;
  }
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    if ((change.uChanged & LVIF_STATE) != 0 && (change.uNewState & LVIS_FOCUSED) != 0 &&
        (change.uOldState & LVIS_FOCUSED) == 0) {
      ShowDetails(change.iItem);
    }
    return 0;
  }
  if (header.code == NM_CUSTOMDRAW && bold_ != nullptr) {
    // A group's own line in bold, above its rows.
    auto& draw = reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(header));
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
      const auto item = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
      if (item < lines_.size() && lines_[item].listed < 0) {
        SelectObject(draw.nmcd.hdc, bold_);
        return CDRF_NEWFONT;
      }
    }
    return CDRF_DODEFAULT;
  }
  return 0;
}

INT_PTR CALLBACK Win32WormReview::Window::Procedure(HWND window, UINT message, WPARAM wParam,
                                                    LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Window*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    // A failure may not unwind through the dialog manager: it is thrown again once the dialog
    // is gone.
    try {
      self->Start(window);
    } catch (...) {
      self->failure_ = std::current_exception();
      EndDialog(window, IDCANCEL);
      return FALSE;
    }
    // The keys start in the list, on the first finding.
    SetFocus(self->list_);
    return FALSE;
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, DWLP_USER));
  if (self == nullptr || self->list_ == nullptr) return FALSE;
  return self->Handle(message, wParam, lParam);
}

LRESULT CALLBACK Win32WormReview::Window::ListInput(HWND list, UINT message, WPARAM wParam,
                                                    LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<Window*>(data);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) {
        // Space acts on the line with the focus. The key is not passed on, so the list does not
        // try to change the tick itself.
        self->Toggle(static_cast<int>(
            SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED)));
        return 0;
      }
      break;
    case WM_CHAR:
      // The space was a tick, not the start of a search for a name.
      if (wParam == L' ') return 0;
      break;
    case WM_LBUTTONDOWN:
    // The second click of a quick pair arrives as a double click. Treating it like the first makes
    // two fast clicks toggle twice, and not once.
    case WM_LBUTTONDBLCLK: {
      LVHITTESTINFO hit{};
      hit.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int item =
          static_cast<int>(SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      if (item >= 0 && (hit.flags & LVHT_ONITEMSTATEICON) != 0) {
        // The clicked line becomes the current one, as a click on its text makes it.
        SetFocus(list);
        LVITEMW focus{};
        focus.state = focus.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&focus));
        self->Toggle(item);
        return 0;
      }
      break;
    }
    case WM_NCDESTROY:
      // A subclass must be removed before its window is gone; the message still goes on to the
      // list below.
      RemoveWindowSubclass(list, &Window::ListInput, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

INT_PTR Win32WormReview::Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // Enter, Escape, Tab, the default button, the close box and where the keys go when the
  // dialog is active again are the dialog manager's; the dialog answers the rest.
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        choice_ = LOWORD(wParam) == IDOK ? platform::ReviewChoice::kClean
                                         : platform::ReviewChoice::kLeaveAll;
        EndDialog(window_, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      SetWindowLongPtrW(window_, DWLP_MSGRESULT, Notified(*reinterpret_cast<const NMHDR*>(lParam)));
      return TRUE;
    case WM_SIZE:
      Layout();
      return TRUE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize = {Scaled(kMinWidth), Scaled(kMinHeight)};
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
      // The read-only evidence on the usual white of a text box, not the dialog's grey.
      if (reinterpret_cast<HWND>(lParam) == details_) {
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

platform::ReviewAnswer Win32WormReview::Window::Run() {
  // The review's class is a dialog's, under a name of its own.
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = &DefDlgProcW;
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.hInstance = instance_;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kReviewWindowClass;
  if (RegisterClassExW(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    platform::windows::ThrowLastError();
  }
  // The allocator aligns the words as a template must be.
  const std::vector<WORD> dialog = DialogTemplate(Utf8ToWide(title_));
  const INT_PTR ended =
      DialogBoxIndirectParamW(instance_, reinterpret_cast<const DLGTEMPLATE*>(dialog.data()),
                              owner_, &Window::Procedure, reinterpret_cast<LPARAM>(this));
  window_ = nullptr;
  if (failure_) std::rethrow_exception(failure_);
  if (ended == -1) platform::windows::ThrowLastError();
  return ticks_.Answer(choice_);
}

Win32WormReview::Win32WormReview(HINSTANCE instance, HWND owner,
                                 std::function<std::string()> applicationTitle)
    : instance_(instance), owner_(owner), applicationTitle_(std::move(applicationTitle)) {}

platform::ReviewAnswer Win32WormReview::Show(const platform::ReviewRequest& request) {
  // The request's own title wins. If it is empty, the application's is asked for at this moment,
  // provided a function for it was given.
  Window window(instance_, owner_, request,
                request.title.empty() && applicationTitle_ ? applicationTitle_() : request.title);
  // A review shown while another waits is the open one until it is answered, however it ends.
  struct Opened {
    Window*& open;
    Window* const outer;
    ~Opened() { open = outer; }
  } opened{open_, open_};
  open_ = &window;
  return window.Run();
}

// Ends the innermost open review as Leave all, and does nothing when none is open.
void Win32WormReview::Close() {
  if (open_ != nullptr) open_->LeaveAll();
}

}  // namespace dw::app::win32
