// The Win32 controls keep the rules the main window's behaviour relies on: a check box raises its
// click only when its value changes, the program's own list selections raise nothing and match
// exactly, a window hidden while minimised reads minimised until shown, the history list keeps
// its newest line in view and shows a line cut short whole in a tip, and the designed layout
// scales with the monitor.
#include "app/win32/win32_controls.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/win32/layout.h"
#include "app/win32/win32_main_window.h"
#include "platform/windows/text_encoding.h"

namespace dw::app::win32 {
namespace {

class Win32ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
    parent = CreateWindowExW(0, L"STATIC", L"test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    if (parent == nullptr) GTEST_SKIP() << "no window can be made here (no display)";
  }
  void TearDown() override {
    if (parent != nullptr) DestroyWindow(parent);
  }
  HWND Child(const wchar_t* cls, DWORD style) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 150, parent,
                           nullptr, nullptr, nullptr);
  }
  HWND parent = nullptr;
};

TEST_F(Win32ControlsTest, CheckBoxRaisesItsClickOnlyWhenTheValueChanges) {
  Win32CheckBox box(Child(WC_BUTTONW, BS_CHECKBOX));
  int clicks = 0;
  box.OnClick([&] { ++clicks; });
  box.SetChecked(false);
  EXPECT_EQ(clicks, 0);
  box.SetChecked(true);
  box.SetChecked(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(box.Checked());
  box.Toggle();  // the user's click
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box.Checked());
}

TEST_F(Win32ControlsTest, ComboSelectsOnlyTheExactTextAndClearsToNoSelection) {
  Win32ComboBox combo(Child(WC_COMBOBOXW, CBS_DROPDOWNLIST));
  combo.AddItem("Removable Disk (E:)");
  combo.AddItem("DATA Ä (F:)");
  EXPECT_EQ(combo.ListIndex(), -1);
  EXPECT_EQ(combo.Text(), "");
  for (const char* notThere : {"removable disk (e:)", "Removable Disk", ""}) {
    combo.SetText(notThere);
    EXPECT_EQ(combo.ListIndex(), -1) << notThere;
  }
  combo.SetText("DATA Ä (F:)");
  EXPECT_EQ(combo.ListIndex(), 1);
  EXPECT_EQ(combo.Text(), "DATA Ä (F:)");
  combo.Clear();
  EXPECT_EQ(combo.ListCount(), 0);
  EXPECT_EQ(combo.Text(), "");
}

TEST_F(Win32ControlsTest, WindowHiddenWhileMinimisedReadsMinimisedUntilShown) {
  Win32Pointer pointer(parent);
  Win32MainWindow window(parent, pointer);
  using platform::WindowState;
  // Set minimised before the first showing, as start-up does for "Start in system tray".
  window.SetState(WindowState::kMinimized);
  EXPECT_EQ(window.State(), WindowState::kMinimized);
  window.SetVisible(true);
  EXPECT_TRUE(IsIconic(parent));
  // Into the tray: hidden, then set normal; still minimised until shown.
  window.SetVisible(false);
  window.SetState(WindowState::kNormal);
  EXPECT_FALSE(window.Visible());
  EXPECT_EQ(window.State(), WindowState::kMinimized);
  window.SetVisible(true);
  EXPECT_TRUE(window.Visible());
  EXPECT_EQ(window.State(), WindowState::kNormal);
}

// The history list as the main window holds it: an owner-data report list view on a shown
// window that answers the list's requests for its texts.
class HistoryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    WNDCLASSW type{};
    type.lpfnWndProc = &HostProcedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"DwHistoryHost";
    RegisterClassW(&type);
    host = CreateWindowExW(WS_EX_TOPMOST, L"DwHistoryHost", L"history", WS_POPUP | WS_VISIBLE, 40,
                           40, 300, 160, nullptr, nullptr, type.hInstance, nullptr);
    if (host == nullptr) GTEST_SKIP() << "no window can be made here (no display)";
    list = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0,
        0, 300, 160, host, nullptr, type.hInstance, nullptr);
    history = std::make_unique<Win32HistoryList>(list, [] { return 96u; });
    SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(history.get()));
    history->AddColumn("Scan History");
  }
  void TearDown() override {
    if (host != nullptr) DestroyWindow(host);
  }
  static LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      auto* shown = reinterpret_cast<Win32HistoryList*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (shown != nullptr && header->code == LVN_GETDISPINFOW) shown->FillDisplayInfo(header);
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  static void Pump(DWORD milliseconds) {
    const DWORD end = GetTickCount() + milliseconds;
    while (GetTickCount() < end) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG message{};
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }
  HWND host = nullptr, list = nullptr;
  std::unique_ptr<Win32HistoryList> history;
};

TEST_F(HistoryListTest, TheNewestLineIsScrolledIntoView) {
  const auto line = [](int n) { return "Scan " + std::to_string(n) + " of Removable Disk (E:)"; };
  const struct {
    const char* name;
    int oneByOne, inOneGo, thenOneByOne;
  } cases[] = {
      {"lines added one by one", 30, 0, 0},
      {"a long history loaded in one go", 0, 30, 0},
      {"a scan's line after a long history", 0, 30, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    history->ClearItems();
    int n = 0;
    for (int i = 0; i < c.oneByOne; ++i) history->AddItem(line(++n));
    std::vector<std::string> texts;
    for (int i = 0; i < c.inOneGo; ++i) texts.push_back(line(++n));
    history->AddItems(std::vector<std::string_view>(texts.begin(), texts.end()));
    for (int i = 0; i < c.thenOneByOne; ++i) history->AddItem(line(++n));
    Pump(100);

    const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    ASSERT_LT(perPage, n) << "the history must be longer than the list is high";
    EXPECT_LE(top, n - 1);
    EXPECT_GT(top + perPage, n - 1) << "the newest line is out of view; the top line is " << top;
  }
}

// After a scan its line is selected as well as shown; a history loaded at start-up selects
// nothing. The one column reaches the list's edge, whatever width it was given.
TEST_F(HistoryListTest, AScansLineIsSelectedAndTheColumnFillsTheList) {
  history->SetFirstColumnWidth(1500);  // 100 pixels, a third of the list
  RECT client{};
  GetClientRect(list, &client);
  EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), client.right);

  const std::vector<std::string> older = {"first", "second"};
  history->AddItems(std::vector<std::string_view>(older.begin(), older.end()));
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 0);
  history->AddItem("third");
  history->AddItem("fourth");
  EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 3);
}

// The text of the tip showing on this thread, or nothing when none shows.
std::optional<std::wstring> ShownTip() {
  std::optional<std::wstring> shown;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        wchar_t cls[32] = L"";
        GetClassNameW(window, cls, 32);
        if (_wcsicmp(cls, TOOLTIPS_CLASSW) != 0 || !IsWindowVisible(window)) return TRUE;
        wchar_t text[1024] = L"";
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.lpszText = text;
        SendMessageW(window, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        *reinterpret_cast<std::optional<std::wstring>*>(data) = std::wstring(text);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&shown));
  return shown;
}

TEST_F(HistoryListTest, OnlyALineWiderThanItsColumnShowsWholeInATip) {
  const std::string longLine =
      "12/14/2025 08:00:00 AM Removable Disk (E:) Autorun Worm <Autorun.Inf> removed: "
      "E:\\a folder with a long name\\autorun.inf";
  history->AddItem("12/14/2025 Removable Disk (E:)");
  history->AddItem(longLine);
  history->AddItem("12/14/2025 Removable Disk (F:)");
  Pump(200);
  const struct {
    int line;
    std::optional<std::wstring> tip;
  } cases[] = {
      {1, platform::windows::Utf8ToWide(longLine)},
      {0, std::nullopt},
      {1, platform::windows::Utf8ToWide(longLine)},
      {2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line));
    RECT item{LVIR_LABEL, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, c.line, reinterpret_cast<LPARAM>(&item)));
    POINT at{item.left + 20, (item.top + item.bottom) / 2};
    ClientToScreen(list, &at);
    // The pointer comes onto the line and rests there.
    SetCursorPos(at.x - 5, at.y);
    Pump(50);
    SetCursorPos(at.x, at.y);
    std::optional<std::wstring> tip;
    for (int i = 0; i < 30 && !tip; ++i) {
      Pump(50);
      tip = ShownTip();
    }
    EXPECT_EQ(tip, c.tip);
  }
}

TEST(LayoutTest, TwipsScaleWithTheMonitorAndNeighboursStayFlush) {
  EXPECT_EQ(TwipsToPixels(1440, 96), 96);
  EXPECT_EQ(TwipsToPixels(15, 96), 1);
  EXPECT_EQ(TwipsToPixels(8040, 144), 804);
  const PixelRect list = ToPixels(layout::kListView1, 120);
  const PixelRect button = ToPixels(layout::kPushButton1, 120);
  EXPECT_EQ(list.y + list.height, TwipsToPixels(2355 + 1815, 120));
  EXPECT_LT(list.y + list.height, button.y);
  // Every control lies inside the designed client area.
  for (const TwipRect& r :
       {layout::kFrame2, layout::kCheck1, layout::kFrame1, layout::kCombo1, layout::kPushButton3,
        layout::kPushButton2, layout::kListView1, layout::kPushButton1, layout::kFrame3,
        layout::kCheck3, layout::kCheck8}) {
    EXPECT_LE(r.x + r.width, layout::kClient.width);
    EXPECT_LE(r.y + r.height, layout::kClient.height);
  }
}

}  // namespace
}  // namespace dw::app::win32
