/*
 * Checks the two start-up check boxes, of which the tray option is shown only while start at logon
 * is ticked. Clicks go through the fake boxes back into the options object, so a box changed by
 * the code runs its handler just as a user's click would. The hooks stand in for the loading flag
 * and for adding and removing the logon entry; they record each call and can be made to fail.
 * Several tests depend on the order of writes that such nested clicks produce.
 */
#include "drives/startup_options.h"

#include <gtest/gtest.h>

#include "drives/settings_keys.h"
#include "fakes/fake_check_box.h"
#include "fakes/memory_settings_store.h"
#include "fakes/recording_dialogs.h"
#include "platform/platform_error.h"

namespace dw::drives {
namespace {

using Write = fakes::MemorySettingsStore::Written;

class StartupOptionsTest : public ::testing::Test {
 protected:
  fakes::FakeCheckBox check3, check8;
  fakes::MemorySettingsStore settings;
  fakes::RecordingDialogs dialogs;
  // The hooks read these flags when they are called, so a test can change them after the options
  // object has been built.
  bool loading = false;
  bool addFails = false;
  bool removeFails = false;
  std::vector<std::string> entryCalls;
  StartupOptions options{
      check3, check8, settings, dialogs,
      StartupOptions::Hooks{[this] { return loading; },
                            [this] {
                              // Recorded before the throw, so a failed attempt is listed as well.
                              entryCalls.push_back("add");
                              if (addFails) throw platform::PlatformError("Access is denied.");
                            },
                            [this] {
                              entryCalls.push_back("remove");
                              if (removeFails) throw platform::PlatformError("Access is denied.");
                            }}};

  StartupOptionsTest() {
    check3.onClick = [this] { options.Check3_Click(); };
    check8.onClick = [this] { options.Check8_Click(); };
  }
};

TEST_F(StartupOptionsTest, TickingStartWithLogonShowsTrayOptionStoresAndAdds) {
  // The fake box starts visible, so it is hidden first to make the change show.
  check8.visible = false;
  check3.SetChecked(true);
  EXPECT_TRUE(check8.visible);
  EXPECT_EQ(settings.writes, (std::vector<Write>{{kKeyWindowsStartup, "On"}}));
  EXPECT_EQ(entryCalls, (std::vector<std::string>{"add"}));
}

TEST_F(StartupOptionsTest, UntickingWithTrayOptionOnClearsItFirst) {
  // Set directly, so neither handler runs and the writes below come from the untick alone.
  check3.checked = true;
  check8.checked = true;
  check3.SetChecked(false);
  EXPECT_FALSE(check8.checked);
  EXPECT_FALSE(check8.visible);
  EXPECT_EQ(settings.writes,
            (std::vector<Write>{{kKeyMinimized, "Off"}, {kKeyWindowsStartup, "Off"}}));
  EXPECT_EQ(entryCalls, (std::vector<std::string>{"remove"}));
}

TEST_F(StartupOptionsTest, UntickingWithTrayOptionOffWritesOnlyStartup) {
  check3.checked = true;
  check3.SetChecked(false);
  EXPECT_FALSE(check8.visible);
  // The tray option was already off, so it raises no click and nothing is stored for it.
  EXPECT_EQ(settings.writes, (std::vector<Write>{{kKeyWindowsStartup, "Off"}}));
  EXPECT_EQ(entryCalls, (std::vector<std::string>{"remove"}));
}

TEST_F(StartupOptionsTest, RestoringDuringStartUpTouchesNothing) {
  loading = true;
  check3.SetChecked(true);
  check3.SetChecked(false);
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_TRUE(entryCalls.empty());
  // Unticking normally hides the tray option; still visible here, it shows that the handler left
  // early.
  EXPECT_TRUE(check8.visible);

  check8.SetChecked(true);  // the tray option writes back whatever the flag says
  EXPECT_EQ(settings.writes, (std::vector<Write>{{kKeyMinimized, "On"}}));
}

TEST_F(StartupOptionsTest, TrayOptionStoresItsValue) {
  check8.SetChecked(true);
  check8.SetChecked(false);
  EXPECT_EQ(settings.writes, (std::vector<Write>{{kKeyMinimized, "On"}, {kKeyMinimized, "Off"}}));
}

// Where the logon entry cannot be written, clearing it fails too: the user hears of the one
// failure they caused, once.
TEST_F(StartupOptionsTest, FailedAddTellsUserOnceAndUndoesTheChoice) {
  for (const bool removeAlsoFails : {false, true}) {
    SCOPED_TRACE(removeAlsoFails ? "removal fails too" : "removal works");
    dialogs = {};
    entryCalls.clear();
    addFails = true;
    removeFails = removeAlsoFails;
    // The failed add shows the message and unticks the box, which runs the click handler a second
    // time. That nested run hides the tray option, stores "Off" and calls the removal; if the
    // removal fails too, no second message appears.
    check3.SetChecked(true);
    ASSERT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.Messages()[0].text,
              "The program could not be set to start at logon.\r\nAccess is denied.");
    EXPECT_TRUE(dialogs.Reports().empty());
    // The box ends unticked, so ticking it in the next round is a change again.
    EXPECT_FALSE(check3.checked);
    EXPECT_FALSE(check8.visible);
    EXPECT_EQ(settings.Read(kSettingsApplication, kSettingsSection, kKeyWindowsStartup, ""), "Off");
    EXPECT_EQ(entryCalls, (std::vector<std::string>{"add", "remove"}));
  }
  // An untick the user asked for still tells of a removal that failed.
  addFails = false;
  // removeFails is still true from the last round, so this tick succeeds and the untick below
  // fails.
  check3.SetChecked(true);
  dialogs = {};
  check3.SetChecked(false);
  ASSERT_EQ(dialogs.Messages().size(), 1u);
  // Searching backwards from position 0 matches only at the start, so the reason after the first
  // sentence is left open.
  EXPECT_EQ(
      dialogs.Messages()[0].text.rfind("The program's start at logon could not be removed.", 0),
      0u);
}

}  // namespace
}  // namespace dw::drives
