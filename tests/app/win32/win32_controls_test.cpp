// The Win32 controls keep the rules the main window's behaviour relies on: a check box raises its
// click only when its value changes, the program's own list selections raise nothing and match
// exactly, a window hidden while minimised reads minimised until shown, and the designed layout
// scales with the monitor.
#include "app/win32/win32_controls.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "app/win32/layout.h"
#include "app/win32/win32_main_window.h"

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
