/*
 * Drives the tray control through its public calls and checks the records sent to the shell, the
 * changes to the window procedure and the notices to the host. Outgoing calls pass from the
 * control through the Windows tray to a recording shell, whose bytes are parsed back into records;
 * incoming callback messages travel the other way. What is sent depends on state kept between
 * calls: tray membership, icon, tip, and whether a balloon is visible or a once-balloon was shown.
 * Balloon waits run on a fake clock moved on by the event pump, so the count of pump calls
 * measures a wait.
 */
#include "desktop/sys_tray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "platform/windows/tray/tray_window_proc.h"
#include "tray_test_support.h"

namespace dw::desktop {
namespace {

namespace tray = platform::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::MakePicture;

constexpr std::uint32_t kAdd = tray::kNimAdd, kModify = tray::kNimModify,
                        kDelete = tray::kNimDelete;

class SysTrayTest : public ::testing::Test, protected testing::TrayFixture {
 protected:
  cSysTray& Tray() { return *tray; }
  // Clears the shell and host recordings after entering the tray, so record indexes in a test
  // count from the shown state. The window's procedureSets are left as they are.
  void ShowInTray() {
    Tray().SetInTray(true);
    shell.calls.clear();
    host.propertyChanges.clear();
  }
};

TEST_F(SysTrayTest, MainWindowLoadAddsBareIconThenIconThenTipsInOrder) {
  fakes::MemoryPropertyBag stored;
  stored.values = {{"InTray", true},
                   {"TrayIcon", MakePicture(PictureType::kIcon, 0x5151)},
                   {"TrayTip", std::string("Dedude Duvire")}};
  // Loading turns InTray on before icon and tip are set, so the add goes out bare and two modifies
  // follow. SetText sends the third modify, and the last SetInTray(true) meets an unchanged value
  // and sends nothing: four messages in all.
  Tray().ReadProperties(stored);
  // Start-up then sets the product title as the control's text and puts it into the tray.
  Tray().SetText("Corvantis Drive Warden Kit");
  Tray().SetInTray(true);

  ASSERT_THAT(Messages(), ElementsAre(kAdd, kModify, kModify, kModify));
  const NotifyIconRecord add = Record(0);
  EXPECT_EQ(add.cbSize, 488u);
  EXPECT_EQ(add.hWnd, fakes::FakeTrayWindow::kHandle);
  EXPECT_EQ(add.uID, 0);
  EXPECT_EQ(add.uFlags, tray::kNifMessage);
  EXPECT_EQ(add.uCallbackMessage, 1125u);
  // Size, window, id, flags and callback number take four bytes each, bytes 0 to 19. The icon
  // handle starts at byte 20, so the loop below covers it along with the texts.
  EXPECT_EQ(add.hIcon, 0u);
  // Apart from the five numbers the add record is all zero: no tip text at all.
  for (std::size_t i = 20; i < 488; ++i) ASSERT_EQ(shell.calls[0].bytes[i], 0) << "byte " << i;

  EXPECT_EQ(Record(1).uFlags, tray::kNifIcon);
  EXPECT_EQ(Record(1).hIcon, 0x5151u);
  EXPECT_EQ(Record(2).uFlags, tray::kNifTip);
  EXPECT_EQ(Record(2).szTip, "Dedude Duvire");
  EXPECT_EQ(Record(3).uFlags, tray::kNifTip);
  EXPECT_EQ(Record(3).szTip, "Corvantis Drive Warden Kit");
  // A modify still has to carry size and window, by which the shell finds the icon. The callback
  // number stays 0 because its flag is not set in these records.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(Record(i).cbSize, 488u);
    EXPECT_EQ(Record(i).hWnd, fakes::FakeTrayWindow::kHandle);
    EXPECT_EQ(Record(i).uCallbackMessage, 0u);
  }
  // TrayTip is reported twice, once for the loaded tip and once for SetText; the repeated
  // SetInTray adds no second InTray.
  EXPECT_THAT(host.propertyChanges, ElementsAre("InTray", "TrayIcon", "TrayTip", "TrayTip"));
  EXPECT_TRUE(Tray().IconAdded());
  // The hook went on before the icon: the window's procedure is now the tray's.
  EXPECT_EQ(window.procedure, platform::AddressOf(&TrayWindowProc));
  EXPECT_EQ(window.userData, reinterpret_cast<std::intptr_t>(&windowsTray));
  EXPECT_EQ(OldWindowProc(), fakes::FakeTrayWindow::kOwnProcedure);
}

TEST_F(SysTrayTest, AddCarriesIconAndTipWhenTheyAreSet) {
  Tray().SetTrayIcon(MakePicture(PictureType::kIcon, 77));
  Tray().SetTrayTip("Hello");
  EXPECT_THAT(shell.calls, IsEmpty()) << "nothing is sent while out of the tray";
  Tray().SetInTray(true);
  // Icon and tip were stored while out of the tray, so a single add carries both and no modify has
  // to follow.
  ASSERT_THAT(Messages(), ElementsAre(kAdd));
  EXPECT_EQ(Record(0).uFlags, tray::kNifMessage | tray::kNifIcon | tray::kNifTip);
  EXPECT_EQ(Record(0).hIcon, 77u);
  EXPECT_EQ(Record(0).szTip, "Hello");
}

TEST_F(SysTrayTest, SettingInTrayToItsValueSendsAndNotifiesNothing) {
  Tray().SetInTray(false);
  ShowInTray();
  Tray().SetInTray(true);
  EXPECT_THAT(shell.calls, IsEmpty());
  EXPECT_THAT(host.propertyChanges, IsEmpty());
  // The count covers the whole test, since ShowInTray does not clear it: one hook on entering the
  // tray and none from the calls that repeat the current value.
  EXPECT_EQ(window.procedureSets.size(), 1u) << "hooked once";
}

TEST_F(SysTrayTest, DesignModeStoresInTrayButShowsNothing) {
  // Outside user mode the property still changes and is reported, but neither hook nor icon
  // follows. That is why InTray and IconAdded are separate: leaving the tray must go by whether an
  // icon was really added.
  host.userMode = false;
  Tray().SetInTray(true);
  EXPECT_TRUE(Tray().InTray());
  EXPECT_FALSE(Tray().IconAdded());
  EXPECT_THAT(shell.calls, IsEmpty());
  EXPECT_THAT(window.procedureSets, IsEmpty());
  EXPECT_THAT(host.propertyChanges, ElementsAre("InTray"));
  // Leaving the tray again has nothing to remove.
  Tray().SetInTray(false);
  EXPECT_THAT(shell.calls, IsEmpty());
}

TEST_F(SysTrayTest, LeavingTheTrayDeletesTheIconThenUnhooks) {
  ShowInTray();
  Tray().SetInTray(false);
  ASSERT_THAT(Messages(), ElementsAre(kDelete));
  const auto& bytes = shell.calls[0].bytes;
  const NotifyIconRecord del = Record(0);
  EXPECT_EQ(del.cbSize, 488u);
  EXPECT_EQ(del.hWnd, fakes::FakeTrayWindow::kHandle);
  EXPECT_EQ(del.uFlags, 0u);
  // Size, window and id fill bytes 0 to 11, which is enough to name the icon to be deleted; the
  // rest of the record stays zero.
  for (std::size_t i = 12; i < 488; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
  EXPECT_EQ(window.procedure, fakes::FakeTrayWindow::kOwnProcedure);
  EXPECT_FALSE(Tray().IconAdded());
  EXPECT_THAT(host.propertyChanges, ElementsAre("InTray"));
}

TEST_F(SysTrayTest, EmptyTipWhileShownIsSentAsAnEmptyTip) {
  ShowInTray();
  Tray().SetTrayTip("");
  ASSERT_THAT(Messages(), ElementsAre(kModify));
  // The flag is set even for an empty tip; without it the shell would keep showing the old text.
  EXPECT_EQ(Record(0).uFlags, tray::kNifTip);
  // The field holds the text, a zero byte and then blanks. With an empty tip the zero is the first
  // byte and a blank comes right after it.
  EXPECT_EQ(shell.calls[0].bytes[tray::kTipOffset], 0);
  EXPECT_EQ(shell.calls[0].bytes[tray::kTipOffset + 1], ' ');
}

TEST_F(SysTrayTest, TrayIconIgnoresNothingAndNonIcons) {
  const auto icon = MakePicture(PictureType::kIcon, 1);
  ShowInTray();
  Tray().SetTrayIcon(icon);
  shell.calls.clear();
  host.propertyChanges.clear();

  // A missing picture, a bitmap and a picture of kind none are dropped before anything is stored,
  // so the earlier icon stays both in the control and as the host's own picture.
  for (const PictureRef& rejected :
       {PictureRef(), MakePicture(PictureType::kBitmap, 2), MakePicture(PictureType::kNone, 0)}) {
    Tray().SetTrayIcon(rejected);
  }
  EXPECT_THAT(shell.calls, IsEmpty());
  EXPECT_THAT(host.propertyChanges, IsEmpty());
  EXPECT_EQ(Tray().TrayIcon(), icon);
  EXPECT_EQ(host.ownPicture, icon);
}

TEST_F(SysTrayTest, TerminateWhileShownRemovesTheIconAndTheHook) {
  ShowInTray();
  // Destroying the control has to do the same as leaving the tray. A hook left on the window would
  // go on routing callbacks to a control that no longer exists.
  tray.reset();
  ASSERT_THAT(Messages(), ElementsAre(kDelete));
  EXPECT_EQ(window.procedure, fakes::FakeTrayWindow::kOwnProcedure);
  // A late callback now reaches only the window's own procedure.
  EXPECT_EQ(Callback(tray::kLeftButtonDoubleClick), 9000 + 1125);
  EXPECT_THAT(host.events, IsEmpty());
}

TEST_F(SysTrayTest, NewInstanceDefaultsAndSavingWritesEveryProperty) {
  Tray().InitProperties();
  EXPECT_FALSE(Tray().InTray());
  EXPECT_EQ(Tray().TrayTip(), "Dedude Duvire");
  EXPECT_EQ(Tray().TrayIcon(), nullptr);
  EXPECT_THAT(shell.calls, IsEmpty());

  fakes::MemoryPropertyBag saved;
  Tray().WriteProperties(saved);
  ASSERT_EQ(saved.values.size(), 3u);
  // std::get throws when the bag holds another alternative, so these lines check the stored type
  // as well as the value. The missing icon is saved as an empty picture entry and not left out.
  EXPECT_EQ(std::get<bool>(saved.values["InTray"]), false);
  EXPECT_EQ(std::get<std::string>(saved.values["TrayTip"]), "Dedude Duvire");
  EXPECT_EQ(std::get<PictureRef>(saved.values["TrayIcon"]), nullptr);
}

TEST_F(SysTrayTest, LoadingWithNothingStoredStaysOutOfTheTrayWithDefaultTip) {
  fakes::MemoryPropertyBag empty;
  Tray().ReadProperties(empty);
  EXPECT_FALSE(Tray().InTray());
  EXPECT_EQ(Tray().TrayTip(), "Dedude Duvire");
  EXPECT_THAT(shell.calls, IsEmpty());
}

TEST_F(SysTrayTest, ResizeKeepsTheFaceSquare) {
  // One side starts too large and the other too small, so the resize has to correct in both
  // directions.
  host.width = 3000;
  host.height = 10;
  Tray().Resize();
  EXPECT_EQ(host.width, 510);
  EXPECT_EQ(host.height, 510);
}

// Balloons.

TEST_F(SysTrayTest, BalloonRecordAndNoWaitWithoutTimer) {
  // Zero and negative timers both mean "no wait". For -3 the record carries a timeout of 0, not a
  // converted negative number.
  for (std::int32_t timer : {0, -3}) {
    shell.calls.clear();
    Tray().ShowBalloon("Text", "Title", timer, false);
    ASSERT_THAT(Messages(), ElementsAre(kModify)) << timer;
    const NotifyIconRecord r = Record(0);
    EXPECT_EQ(r.cbSize, 488u);
    EXPECT_EQ(r.uFlags, tray::kNifInfo);
    EXPECT_EQ(r.szInfo, "Text");
    EXPECT_EQ(r.szInfoTitle, "Title");
    EXPECT_EQ(r.uTimeout, 0u);
    EXPECT_EQ(shell.calls[0].bytes[tray::kTipOffset], 0) << "no tip in a balloon record";
  }
  EXPECT_EQ(host.pump.calls, 0);
  EXPECT_TRUE(Tray().BalloonVisible());
}

TEST_F(SysTrayTest, ShowOnceShowsOnlyTheFirstOnceBalloon) {
  // The first once-balloon uses up the once-rule for this control, so "b" and "d" are dropped,
  // while "c" passes because it does not ask for the rule.
  Tray().ShowBalloon("a", "t", 0, true);
  Tray().ShowBalloon("b", "t", 0, true);
  Tray().ShowBalloon("c", "t", 0, false);
  Tray().ShowBalloon("d", "t", 0, true);
  // Uses the default arguments, which must leave the once-rule off, or "e" would be dropped like
  // "b" and "d".
  Tray().ShowBalloon("e", "t");
  ASSERT_EQ(shell.calls.size(), 3u);
  EXPECT_EQ(Record(0).szInfo, "a");
  EXPECT_EQ(Record(1).szInfo, "c");
  EXPECT_EQ(Record(2).szInfo, "e");
}

TEST_F(SysTrayTest, TimerRunningOutTakesTheBalloonDown) {
  ShowInTray();
  host.pump.clock = &host.clock;
  // Each pump call moves the clock a quarter second, so five seconds take 5 / 0.25 = 20 calls.
  // Quarters are exact in binary, so the sum reaches 105.0 without rounding.
  host.pump.secondsPerCall = 0.25;
  host.clock.seconds = 100.0;
  Tray().ShowBalloon("has been minimized", "Corvantis Drive Warden Kit", 5, true);

  EXPECT_EQ(host.pump.calls, 20) << "pending events run until five seconds have passed";
  ASSERT_THAT(Messages(), ElementsAre(kModify, kModify));
  const NotifyIconRecord shown = Record(0), hidden = Record(1);
  EXPECT_EQ(shown.uTimeout, 5000u);
  // The balloon is taken down by a second info record with empty text and title; the timeout of
  // the first is repeated in it.
  EXPECT_EQ(hidden.uFlags, tray::kNifInfo);
  EXPECT_EQ(hidden.uTimeout, 5000u);
  EXPECT_EQ(hidden.szInfo, "");
  EXPECT_EQ(hidden.szInfoTitle, "");
  const auto& bytes = shell.calls[1].bytes;
  EXPECT_EQ(bytes[tray::kInfoOffset], 0);
  // The blanks run to the last byte of each field, index 255 of the 256-byte text and index 63 of
  // the 64-byte title.
  EXPECT_EQ(bytes[tray::kInfoOffset + 255], ' ');
  EXPECT_EQ(bytes[tray::kInfoTitleOffset], 0);
  EXPECT_EQ(bytes[tray::kInfoTitleOffset + 63], ' ');
  // Sending the empty balloon does not clear the visible flag. That takes a closing report from
  // the shell, and none arrives here.
  EXPECT_TRUE(Tray().BalloonVisible());
}

class BalloonClosedTest : public SysTrayTest, public ::testing::WithParamInterface<int> {};

TEST_P(BalloonClosedTest, ShellReportDuringTheWaitEndsItWithoutHiding) {
  ShowInTray();
  host.pump.clock = &host.clock;
  host.pump.secondsPerCall = 0.5;
  // The shell's report arrives during the third pump call, 1.5 seconds into a wait of five. The
  // wait has to notice the cleared flag and stop there, and it sends no hiding record because the
  // shell has already closed the balloon.
  host.pump.actions[3] = [&] { Callback(GetParam()); };
  Tray().ShowBalloon("x", "y", 5);
  EXPECT_EQ(host.pump.calls, 3);
  EXPECT_THAT(Messages(), ElementsAre(kModify));
  EXPECT_FALSE(Tray().BalloonVisible());
}

INSTANTIATE_TEST_SUITE_P(Reports, BalloonClosedTest,
                         ::testing::Values(tray::kBalloonHide, tray::kBalloonTimeout,
                                           tray::kBalloonUserClick));

TEST_F(SysTrayTest, BalloonShowReportDoesNotEndTheWait) {
  ShowInTray();
  host.pump.clock = &host.clock;
  host.pump.secondsPerCall = 1.0;
  host.pump.actions[1] = [&] { Callback(tray::kBalloonShow); };
  Tray().ShowBalloon("x", "y", 5);
  // Five calls of one second are the full wait, so the report that the balloon appeared must not
  // be taken for a closing one.
  EXPECT_EQ(host.pump.calls, 5);
  EXPECT_THAT(Messages(), ElementsAre(kModify, kModify));
}

TEST_F(SysTrayTest, SecondBalloonDuringTheWaitRunsItsOwnWait) {
  ShowInTray();
  host.pump.clock = &host.clock;
  host.pump.secondsPerCall = 1.0;
  // One second in, a second balloon of two seconds; its own wait runs out and hides it, and the
  // first wait goes on to its end and hides again.
  host.pump.actions[1] = [&] { Tray().ShowBalloon("inner", "T", 2); };
  Tray().ShowBalloon("outer", "T", 5);

  ASSERT_THAT(Messages(), ElementsAre(kModify, kModify, kModify, kModify));
  EXPECT_EQ(Record(0).szInfo, "outer");
  EXPECT_EQ(Record(1).szInfo, "inner");
  EXPECT_EQ(Record(1).uTimeout, 2000u);
  EXPECT_EQ(Record(2).szInfo, "");
  EXPECT_EQ(Record(2).uTimeout, 2000u);
  EXPECT_EQ(Record(3).szInfo, "");
  EXPECT_EQ(Record(3).uTimeout, 5000u);
  // Call 1 starts the inner balloon, calls 2 and 3 are its two seconds, and calls 4 and 5 bring
  // the outer wait to five. Time spent in the inner wait counts for the outer one too.
  EXPECT_EQ(host.pump.calls, 5);
}

TEST_F(SysTrayTest, SecondBalloonClosedByTheShellAlsoEndsTheFirstWait) {
  ShowInTray();
  host.pump.clock = &host.clock;
  host.pump.secondsPerCall = 1.0;
  host.pump.actions[1] = [&] { Tray().ShowBalloon("inner", "T", 3); };
  host.pump.actions[2] = [&] { Callback(tray::kBalloonUserClick); };
  Tray().ShowBalloon("outer", "T", 5);
  // The flag is shared: the click ends both waits and nothing is hidden.
  EXPECT_THAT(Messages(), ElementsAre(kModify, kModify));
  // Call 1 shows the inner balloon and call 2, made from the inner wait, delivers the click; after
  // that neither wait pumps again.
  EXPECT_EQ(host.pump.calls, 2);
}

TEST_F(SysTrayTest, TimerWhoseMillisecondsOverflowFailsBeforeSending) {
  // The timer is multiplied by 1000 into a 32-bit number: 2147483 gives 2147483000, which fits,
  // while 2147484 would give 2147484000, above the limit of 2147483647.
  const std::int32_t largest = std::numeric_limits<std::int32_t>::max() / 1000;  // 2147483
  for (std::int32_t timer : {largest + 1, std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_THROW(Tray().ShowBalloon("x", "y", timer, true), std::overflow_error) << timer;
  }
  EXPECT_THAT(shell.calls, IsEmpty());
  EXPECT_FALSE(Tray().BalloonVisible());

  // The failed once-balloon did not count; the largest timer fits.
  host.pump.clock = &host.clock;
  // One pump call moves the clock ten million seconds, more than the largest timer, so the wait
  // ends after a single call.
  host.pump.secondsPerCall = 1e7;
  Tray().ShowBalloon("x", "y", largest, true);
  ASSERT_FALSE(shell.calls.empty());
  EXPECT_EQ(Record(0).uTimeout, 2147483000u);
}

}  // namespace
}  // namespace dw::desktop
