/*
 * Checks the main window after start-up: minimising to the tray or taskbar, restoring by clicks on
 * the icon, closing, and the pointer over its controls. Start() runs in SetUp and leaves four
 * records in the fake shell's log, so later records are found by index or by comparing counts.
 * Clicks and balloon events go in through the hooked tray window, as the shell would send them.
 * Minimise() does not return until the balloon's wait is over, so whatever should happen during
 * the wait is posted to the pump beforehand.
 */
#include <gtest/gtest.h>

#include "form1_fixture.h"
#include "platform/windows/tray/notify_icon_record.h"

namespace dw::shell {
namespace {

using platform::PointerShape;
using platform::WindowState;
namespace tray = platform::tray;

class WindowBehaviour : public Form1Fixture {
 protected:
  void SetUp() override { Start(); }
  std::vector<std::uint32_t> ShellMessages() const {
    std::vector<std::uint32_t> messages;
    for (const auto& call : shell.calls) messages.push_back(call.message);
    return messages;
  }
  // The shell reports something about the icon, through the hooked tray window.
  void ShellReports(std::int32_t what) {
    // The last argument carries the mouse or balloon event, which is how one callback message
    // serves for all of them.
    trayWindow.Deliver(fakes::FakeTrayWindow::kHandle, tray::kCallbackMessage, 0, what);
  }
};

TEST_F(WindowBehaviour, FirstMinimiseHidesIntoTheTrayWithTheBalloonForAtMostFiveSeconds) {
  const double before = clock.seconds;
  Minimise();
  EXPECT_FALSE(view.window.visible);
  EXPECT_TRUE(Form().SentToTray());
  // Records 0 to 3 set up the icon at start-up, so index 4 is the first one the minimise sends.
  const auto balloon = platform::windows::ParseNotifyIconRecord(shell.calls.at(4).bytes);
  EXPECT_EQ(balloon.szInfo, kTrayBalloonText);
  EXPECT_EQ(balloon.szInfoTitle, "Corvantis Drive Warden Kit");
  // The fake clock moves in steps of 0.25, so the bound is 5.5 seconds: the five allowed and two
  // steps of slack.
  EXPECT_LE(clock.seconds - before, 5.0 + 2 * clock.step);
  // The balloon still up after its time is taken down with an empty record.
  const auto hide = platform::windows::ParseNotifyIconRecord(shell.calls.back().bytes);
  EXPECT_EQ(hide.szInfo, "");
}

TEST_F(WindowBehaviour, BalloonClosedByTheShellEndsTheWait) {
  const double before = clock.seconds;
  // Posted before the minimise, so that it runs from inside the wait and cuts it short.
  pump.Post([&] { ShellReports(tray::kBalloonUserClick); });
  Minimise();
  EXPECT_LT(clock.seconds - before, 1.0);
  EXPECT_FALSE(view.window.visible);
}

// A stick that arrives while the first minimise's balloon waits is asked about once the wait
// is over: its question never runs inside the balloon's wait, where it could not be answered.
TEST_F(WindowBehaviour, ArrivalDuringTheBalloonIsScannedAfterTheWait) {
  fs.AddDrive("G:");
  fs.AddFile("G:\\autorun.inf", 39, "[autorun]\r\nopen=x.exe\r\n");
  drives.Add("G", fakes::FakeDriveSource::Stick());
  dialogs.answers = {platform::Answer::kYes};
  bool balloonDown = false;
  // The balloon's state is taken at the moment the question appears; after Minimise() returns it
  // would be down in either case. Other kinds of box are passed over.
  dialogs.onShow = [&](const fakes::RecordingDialogs::Box& box) {
    if (box.kind != fakes::RecordingDialogs::Box::Kind::kQuestion) return;
    const auto hide = platform::windows::ParseNotifyIconRecord(shell.calls.back().bytes);
    balloonDown = !hide.szInfo || hide.szInfo->empty();
  };
  // The mask has one bit for each drive letter, starting with A at bit 0, so 1 << 6 is G:.
  pump.Post([&] { Form().SysInfo1_DeviceArrival(2, 1 << 6, "", 0); });
  Minimise();
  ASSERT_EQ(dialogs.Questions().size(), 1u);
  EXPECT_TRUE(balloonDown);
  // The Yes answered above leads to the file's removal, which shows that the postponed scan ran to
  // its end.
  EXPECT_FALSE(fs.Exists("G:\\autorun.inf"));
  EXPECT_EQ(view.combo1.Text(), "Removable Disk (G:)");
}

TEST_F(WindowBehaviour, LeftDoubleClickRestoresFromTheTrayAndLaterFromTheTaskbar) {
  Minimise();
  ShellReports(tray::kLeftButtonDoubleClick);
  EXPECT_TRUE(view.window.visible);
  EXPECT_EQ(view.window.state, WindowState::kNormal);

  const auto calls = shell.calls.size();
  Minimise();  // second time: the taskbar, no balloon
  EXPECT_TRUE(view.window.visible);
  EXPECT_EQ(view.window.state, WindowState::kMinimized);
  EXPECT_EQ(shell.calls.size(), calls);

  // Only the left button restores; the right double-click leaves the window in the taskbar.
  ShellReports(tray::kRightButtonDoubleClick);
  EXPECT_EQ(view.window.state, WindowState::kMinimized);
  ShellReports(tray::kLeftButtonDoubleClick);
  EXPECT_EQ(view.window.state, WindowState::kNormal);
}

// Comparing the number of recorded window events also catches a needless show or state change that
// would end in the same state.
TEST_F(WindowBehaviour, DoubleClicksOnAShownWindowChangeNothing) {
  const auto events = view.window.events.size();
  Form().cSysTray1_MouseDblClick(1, 0);
  Form().cSysTray1_MouseDblClick(2, 0);
  EXPECT_EQ(view.window.events.size(), events);
}

// A classic tray: a single click is no restore, whichever button.
TEST_F(WindowBehaviour, SingleClicksRestoreNothingOnAClassicTray) {
  Minimise();
  ShellReports(tray::kLeftButtonDown);
  ShellReports(tray::kLeftButtonUp);
  EXPECT_FALSE(view.window.visible);
}

// A panel that shows the icon as a D-Bus item reports clicks only, never a double-click.
class ClickOnlyTray : public WindowBehaviour {
 protected:
  void SetUp() override {
    // Set before Start(), which builds the window with its services; that is why this class
    // replaces the inherited SetUp instead of extending it.
    trayRestoresOnClick = true;
    Start();
  }
};

TEST_F(ClickOnlyTray, LeftClickRestoresFromTheTrayAndFromTheTaskbar) {
  Minimise();
  ShellReports(tray::kRightButtonDown);
  ShellReports(tray::kRightButtonUp);
  EXPECT_FALSE(view.window.visible) << "the context click never restores";
  ShellReports(tray::kLeftButtonDown);
  EXPECT_FALSE(view.window.visible) << "the press alone does not";
  ShellReports(tray::kLeftButtonUp);
  EXPECT_TRUE(view.window.visible);
  EXPECT_EQ(view.window.state, WindowState::kNormal);

  Minimise();  // the taskbar
  ShellReports(tray::kLeftButtonDown);
  ShellReports(tray::kLeftButtonUp);
  EXPECT_EQ(view.window.state, WindowState::kNormal);
}

class NoNotificationArea : public Form1Fixture {};

// Without a notification area there would be no icon to bring a hidden window back, so even the
// first minimise goes to the taskbar and sends the shell nothing.
TEST_F(NoNotificationArea, MinimisingNeverHidesTheWindow) {
  notificationArea = false;
  Start();
  const auto calls = shell.calls.size();
  Minimise();
  EXPECT_TRUE(view.window.visible);
  EXPECT_EQ(view.window.state, WindowState::kMinimized);
  EXPECT_EQ(shell.calls.size(), calls);
}

TEST_F(WindowBehaviour, CloseRemovesTheIconAndEndsTheProgram) {
  EXPECT_TRUE(Close());
  EXPECT_EQ(ShellMessages().back(), tray::kNimDelete);
  // Start-up and close together let pending events run exactly once.
  EXPECT_EQ(pump.passes, 1);
}

TEST_F(WindowBehaviour, CloseDuringTheBalloonWaitEndsTheProgramAtOnce) {
  pump.Post([&] {
    Form().Form_QueryUnload();
    Form().Form_Unload();
  });
  // The end of the program is an exception in these tests; it has to travel from the posted close
  // through the pump and the wait without being swallowed.
  EXPECT_THROW(Minimise(), fakes::ProgramEnded);
  // The icon's removal is the last record, so nothing tries to take the balloon down after it.
  EXPECT_EQ(ShellMessages().back(), tray::kNimDelete);
}

TEST_F(WindowBehaviour, ButtonsShowTheCustomPointerAndTheHourglassIsNeverReplaced) {
  Form().PushButton2_MouseMove();
  EXPECT_EQ(view.pointer.shape, PointerShape::kCustom);
  Form().ListView1_MouseMove();
  EXPECT_EQ(view.pointer.shape, PointerShape::kDefault);
  // Once the hourglass is up, moving over a button, a frame or the form itself must leave it
  // alone.
  view.pointer.shape = PointerShape::kHourglass;
  Form().PushButton1_MouseMove();
  Form().Frame2_MouseMove();
  Form().Form_MouseMove();
  EXPECT_EQ(view.pointer.shape, PointerShape::kHourglass);
}

}  // namespace
}  // namespace dw::shell
