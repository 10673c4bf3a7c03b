/*
 * Checks the window procedure that the tray puts on its window: which callback messages become
 * host events, and how messages reach the procedure that was there before. The fixture enters the
 * tray before each test, so the hook is already on when a message is delivered. A message runs
 * through the hook, may raise an event, and then goes on to the window's own procedure, whose fake
 * answers with 9000 plus the message number. Two tests let an event handler unhook the window or
 * send another callback while a message is still in progress.
 */
#include "platform/windows/tray/tray_window_proc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tray_test_support.h"

namespace dw::desktop {
namespace {

namespace tray = platform::tray;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class TrayWindowProcTest : public ::testing::Test, protected testing::TrayFixture {
 protected:
  void SetUp() override { tray->SetInTray(true); }
};

TEST_F(TrayWindowProcTest, HookSavesThePreviousProcedureAtFullWidth) {
  ASSERT_EQ(window.procedureSets.size(), 1u);
  EXPECT_EQ(window.procedureSets[0], platform::AddressOf(&TrayWindowProc));
  // The saved address must keep its full width; cut to 32 bits, it would send passed-on messages
  // to a wrong place in a 64-bit process.
  EXPECT_EQ(OldWindowProc(), fakes::FakeTrayWindow::kOwnProcedure);
  // The window procedure is a plain function, so the tray object's address is kept in the window's
  // user data.
  EXPECT_EQ(window.userData, reinterpret_cast<std::intptr_t>(&windowsTray));
}

// The event text is the host's record: the event name, then the button (1 for messages 513 to 515,
// 2 for 516 to 518, none for a move), and last the id passed as wParam, here 7.
struct MouseCase {
  std::int32_t message;
  const char* event;  // empty: no event
};

TEST_F(TrayWindowProcTest, CallbackRaisesTheMatchingEventThenPassesTheMessageOn) {
  const MouseCase cases[] = {{512, "MouseMove 7"},
                             {513, "MouseDown 1 7"},
                             {514, "MouseUp 1 7"},
                             {515, "MouseDblClick 1 7"},
                             {516, "MouseDown 2 7"},
                             {517, "MouseUp 2 7"},
                             {518, "MouseDblClick 2 7"},
                             {519, ""},
                             {520, ""},
                             {521, ""},
                             {tray::kBalloonShow, ""},
                             {tray::kBalloonHide, ""},
                             {tray::kBalloonTimeout, ""},
                             {tray::kBalloonUserClick, ""},
                             {0, ""},
                             {-1, ""}};
  for (const MouseCase& c : cases) {
    host.events.clear();
    window.ownMessages.clear();
    // 99 is a count this case cannot reach, so the check for 0 also fails if the handler did not
    // run.
    std::size_t ownSeenAtEvent = 99;
    host.onEvent = [&](const std::string&) { ownSeenAtEvent = window.ownMessages.size(); };

    const platform::MessageResult result = Callback(c.message, 7);

    EXPECT_EQ(result, 9000 + 1125) << c.message;
    if (*c.event != '\0') {
      EXPECT_THAT(host.events, ElementsAre(c.event));
      EXPECT_EQ(ownSeenAtEvent, 0u) << "the control runs before the previous procedure";
    } else {
      EXPECT_THAT(host.events, IsEmpty()) << c.message;
    }
    // Exactly one message has to arrive, whether or not an event was raised: a handled callback is
    // neither swallowed nor passed on twice.
    ASSERT_EQ(window.ownMessages.size(), 1u) << c.message;
    EXPECT_EQ(window.ownMessages[0].message, 1125u);
    EXPECT_EQ(window.ownMessages[0].wParam, 7u);
    EXPECT_EQ(window.ownMessages[0].lParam, c.message);
  }
}

TEST_F(TrayWindowProcTest, OtherMessagesPassThroughUnchanged) {
  // 0x0200 is 512, the number of a mouse move, but sent as the message itself and not as the
  // callback's lParam. With 1124 and 1126 on either side of 1125, this shows that the message
  // number alone decides, even though lParam holds a double-click.
  for (std::uint32_t message : {0x0001u, 0x000Fu, 0x0200u, 1124u, 1126u}) {
    window.ownMessages.clear();
    EXPECT_EQ(
        window.Deliver(fakes::FakeTrayWindow::kHandle, message, 3, tray::kLeftButtonDoubleClick),
        9000 + static_cast<platform::MessageResult>(message));
    ASSERT_EQ(window.ownMessages.size(), 1u);
    EXPECT_EQ(window.ownMessages[0].wParam, 3u);
    EXPECT_EQ(window.ownMessages[0].lParam, tray::kLeftButtonDoubleClick);
  }
  EXPECT_THAT(host.events, IsEmpty());
}

TEST_F(TrayWindowProcTest, UnhookingRestoresTheOwnProcedureAndKeepsUserData) {
  tray->SetInTray(false);
  EXPECT_EQ(window.procedure, fakes::FakeTrayWindow::kOwnProcedure);
  EXPECT_EQ(window.userData, reinterpret_cast<std::intptr_t>(&windowsTray));
  EXPECT_EQ(Callback(tray::kLeftButtonDoubleClick), 9000 + 1125);
  EXPECT_THAT(host.events, IsEmpty());
  EXPECT_EQ(window.ownMessages.size(), 1u);
}

TEST_F(TrayWindowProcTest, HandlerThatUnhooksStillPassesItsMessageOn) {
  // The main window's close leaves the tray from inside a tray event.
  host.onEvent = [&](const std::string&) { tray->SetInTray(false); };
  // The handler takes the hook off while the window procedure is still running. The previous
  // procedure must therefore stay reachable after unhooking, or this message could not be passed
  // on.
  EXPECT_EQ(Callback(tray::kLeftButtonDoubleClick), 9000 + 1125);
  EXPECT_THAT(host.events, ElementsAre("MouseDblClick 1 0"));
  ASSERT_EQ(window.ownMessages.size(), 1u);
  EXPECT_EQ(window.procedure, fakes::FakeTrayWindow::kOwnProcedure);
}

TEST_F(TrayWindowProcTest, NestedCallbackFromAnEventHandlerIsHandledToo) {
  bool nested = false;
  host.onEvent = [&](const std::string& event) {
    if (!nested && event == "MouseDown 1 0") {
      nested = true;
      Callback(tray::kLeftButtonUp);
    }
  };
  // The button-up is delivered from inside the button-down event, so it raises its event and
  // reaches the own procedure before the button-down is passed on. Nothing in the hook may assume
  // that one message ends before the next begins.
  Callback(tray::kLeftButtonDown);
  EXPECT_THAT(host.events, ElementsAre("MouseDown 1 0", "MouseUp 1 0"));
  ASSERT_EQ(window.ownMessages.size(), 2u);
  EXPECT_EQ(window.ownMessages[0].lParam, tray::kLeftButtonUp) << "inner message passed on first";
}

}  // namespace
}  // namespace dw::desktop
