/*
 * Checks how the main window stands once start-up has run over the fixture's fakes: its check
 * boxes, drive list, tray icon, pointer, skin, history and title. The tests put stored values,
 * files and fake behaviour in place first and then run the load, because the window is built at
 * the first Form() call and reads its surroundings while loading. Results are read back from the
 * fake view and from what the fakes recorded. Store() empties the log of writes, so whatever
 * stands in settings.writes afterwards was written by start-up itself.
 */
#include <gtest/gtest.h>

#include "form1_fixture.h"
#include "platform/windows/tray/notify_icon_record.h"
#include "scan/failure_report.h"

namespace dw::shell {
namespace {

using Written = fakes::MemorySettingsStore::Written;
using platform::WindowState;

class StartUp : public Form1Fixture {};

TEST_F(StartUp, FirstStartOnAnEmptyStore) {
  Start();
  EXPECT_TRUE(view.check1.checked);
  EXPECT_FALSE(view.check3.checked);
  EXPECT_FALSE(view.check8.checked);
  EXPECT_TRUE(view.check8.visible);
  EXPECT_EQ(view.window.state, WindowState::kNormal);
  EXPECT_TRUE(view.window.visible);
  // A stick without a volume name is listed as "Removable Disk" and a named one by its name, each
  // followed by its drive letter.
  EXPECT_EQ(view.combo1.items, (std::vector<std::string>{"Removable Disk (E:)", "DATA (F:)"}));
  // Two sticks are in and none is remembered, so neither is picked for the user.
  EXPECT_EQ(view.combo1.listIndex, -1);
  EXPECT_EQ(Form().DriveRoots(), (std::vector<std::string>{"E:", "F:"}));
  // With nothing stored, check1 comes up ticked and that default is written back as the only
  // write.
  EXPECT_EQ(settings.writes, (std::vector<Written>{{"Inserted", "On"}}));
  EXPECT_EQ(view.caption.text, "Corvantis Drive Warden Kit");
  EXPECT_EQ(view.window.applicationTitle, "Corvantis Drive Warden");
  EXPECT_TRUE(view.window.hasApplicationIcon);
  EXPECT_EQ(view.listView1.columns, (std::vector<std::string>{"Scan History"}));
  EXPECT_DOUBLE_EQ(view.listView1.firstColumnWidth, 7000.0);
  EXPECT_TRUE(view.window.customPointerFile.empty());
  EXPECT_TRUE(dialogs.boxes.empty());
  EXPECT_TRUE(registry.calls.empty());
  EXPECT_FALSE(Form().Loading());
  EXPECT_FALSE(Form().SentToTray());
}

// With one stick in, that stick is selected: at the first start, and when the drive used last
// is gone or the choice was cleared. A remembered drive still there is selected among several.
TEST_F(StartUp, OneStickInIsSelectedWhenTheRememberedOneIsNotThere) {
  for (const std::string stored : {"<none>", "DATA (F:)", ""}) {
    if (stored != "<none>") Store("FlashDrive", stored);
    drives.drives.erase("F");
    // The passes share one view, so the selection is cleared to keep an earlier pass's 0 from
    // satisfying the check.
    view.combo1.listIndex = -1;
    Start();
    EXPECT_EQ(view.combo1.items, (std::vector<std::string>{"Removable Disk (E:)"})) << stored;
    EXPECT_EQ(view.combo1.listIndex, 0) << stored;
  }
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StartUp, TheRememberedStickIsSelectedAmongSeveralAndNoneIsGuessed) {
  Store("FlashDrive", "DATA (F:)");
  Start();
  EXPECT_EQ(view.combo1.Text(), "DATA (F:)");
  Store("FlashDrive", "STICK (G:)");
  // The first start left index 1 behind; without this reset the last check could not tell a kept
  // selection from a new one.
  view.combo1.listIndex = -1;
  Start();
  EXPECT_EQ(view.combo1.listIndex, -1);
}

// The comparison minds case: "on" leaves check8 clear just as "off" leaves check1 clear, and only
// "On" ticks a box.
TEST_F(StartUp, StoredOptionsAreRestoredOnlyWhenExactlyOn) {
  Store("Windows Startup", "On");
  Store("Minimized", "on");
  Store("Inserted", "off");
  Start();
  EXPECT_TRUE(view.check3.checked);
  EXPECT_FALSE(view.check8.checked);
  EXPECT_FALSE(view.check1.checked);
  // Start-up never touches the logon entry nor writes "Windows Startup".
  EXPECT_TRUE(registry.calls.empty());
  // "Inserted" is present here, so its default is not written over the stored "off".
  EXPECT_TRUE(settings.writes.empty());
  EXPECT_TRUE(view.check8.visible);
}

TEST_F(StartUp, StartInTrayHidesTheWindowWithTheBalloonAndUsesUpTheTrayMove) {
  Store("Minimized", "On");
  Start();
  EXPECT_TRUE(view.check8.checked);
  EXPECT_FALSE(view.window.visible);
  EXPECT_TRUE(Form().SentToTray());
  // The last record takes the balloon down again, so the one that put it up is the last but one.
  const auto balloon =
      platform::windows::ParseNotifyIconRecord(shell.calls.at(shell.calls.size() - 2).bytes);
  EXPECT_EQ(balloon.szInfo, kTrayBalloonText);
  EXPECT_EQ(balloon.szInfoTitle, "Corvantis Drive Warden Kit");
  // Restored by a left double-click, a second minimise goes to the taskbar without a balloon.
  Form().cSysTray1_MouseDblClick(1, 0);
  ASSERT_TRUE(view.window.visible);
  // Counted after the restore, so that only records sent by the second minimise would make a
  // difference.
  const auto callsBefore = shell.calls.size();
  Minimise();
  EXPECT_TRUE(view.window.visible);
  EXPECT_EQ(view.window.state, WindowState::kMinimized);
  EXPECT_EQ(shell.calls.size(), callsBefore);
}

TEST_F(StartUp, RemembersTheDriveByItsExactLabel) {
  Store("FlashDrive", "DATA (F:)");
  Start();
  EXPECT_EQ(view.combo1.listIndex, 1);
}

// The volume name matches the stick in F: but the letter does not, and the whole label has to
// match. With two sticks in, the single-stick fallback does not apply either.
TEST_F(StartUp, AnUnknownRememberedDriveSelectsNothing) {
  Store("FlashDrive", "DATA (G:)");
  Start();
  EXPECT_EQ(view.combo1.listIndex, -1);
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StartUp, TrayIconGoesInFromTheStoredDesignThenTakesTheProductTitle) {
  Start();
  // Stops the test here when records are missing, since the lines below index them directly.
  ASSERT_GE(shell.calls.size(), 4u);
  EXPECT_EQ(shell.calls[0].message, platform::tray::kNimAdd);
  const auto add = platform::windows::ParseNotifyIconRecord(shell.calls[0].bytes);
  // The first record only registers the icon and its callback message; the picture and then the
  // tip follow in records of their own.
  EXPECT_EQ(add.uFlags, platform::tray::kNifMessage);
  EXPECT_EQ(add.uCallbackMessage, platform::tray::kCallbackMessage);
  EXPECT_EQ(platform::windows::ParseNotifyIconRecord(shell.calls[1].bytes).uFlags,
            platform::tray::kNifIcon);
  EXPECT_EQ(platform::windows::ParseNotifyIconRecord(shell.calls[2].bytes).szTip, "Dedude Duvire");
  // The product title replaces the stored tip in a fourth record, so the order of the last two
  // matters.
  EXPECT_EQ(platform::windows::ParseNotifyIconRecord(shell.calls[3].bytes).szTip,
            "Corvantis Drive Warden Kit");
  EXPECT_EQ(shell.calls.size(), 4u);
}

TEST_F(StartUp, CustomPointerIsLoadedOnlyFromAnExistingCursorFile) {
  fs.AddFile("C:\\App\\HAND-M.CUR", 32, "cursor");
  Start();
  EXPECT_EQ(view.window.customPointerFile, "C:\\App\\HAND-M.CUR");
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StartUp, AnUnloadableCursorIsReportedAsStep110AndStartUpGoesOn) {
  fs.AddFile("C:\\App\\HAND-M.CUR", 32, "junk");
  // Makes the fake window refuse this path, which stands for a file that exists but cannot be
  // loaded as a pointer.
  view.window.notACursor = "C:\\App\\HAND-M.CUR";
  Start();
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text,
            scan::FailureReportText("Invalid picture", "Form_Load", 110));
  // The drive list is still filled and loading still ends, so the failed step was left behind
  // rather than ending the load.
  EXPECT_EQ(view.combo1.items.size(), 2u);
  EXPECT_FALSE(Form().Loading());
}

TEST_F(StartUp, SiteOpensOnlyWhenTheDrawIsSeven) {
  // The draw is the fraction times 100, cut, plus one.
  for (const auto& [fraction, opens] :
       {std::pair{0.06, true}, std::pair{0.0699, true}, std::pair{0.07, false},
        std::pair{0.0, false}, std::pair{0.999, false}}) {
    // Traced: 0.06 gives 6, plus one is 7 and opens; 0.0699 gives 6.99, cut to 6, also 7; 0.07
    // gives 8, 0.0 gives 1 and 0.999 gives 100, none of which open.
    random.fraction = fraction;
    urlOpener.opened.clear();
    Form().Form_Load();
    EXPECT_EQ(urlOpener.opened, opens ? std::vector<std::string>{"https://site.example/"}
                                      : std::vector<std::string>{})
        << fraction;
  }
  // Five loads on the same window seed the generator once each.
  EXPECT_EQ(random.seeds, 5);
}

// A build without a site address never draws and never opens anything.
TEST_F(StartUp, WithoutASiteThereIsNoDraw) {
  siteUrl.clear();
  random.fraction = 0.06;  // the draw that would open it
  Start();
  EXPECT_EQ(random.seeds, 0);
  EXPECT_TRUE(urlOpener.opened.empty());
  EXPECT_TRUE(dialogs.Reports().empty());
}

// The skin file has to exist for the load to be tried at all; the fake skin then rejects it, and
// the frame and check box keep the system colour.
TEST_F(StartUp, SkinRejectedIsReportedAsStep102AndTheWindowKeepsItsButtonFace) {
  fs.AddFolder("C:\\App\\x");
  fs.AddFile("C:\\App\\x\\o.cjs", 32);
  skin.rejectFile = true;
  Start();
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].text,
            scan::FailureReportText("The skin file could not be loaded.", "Form_Load", 102));
  EXPECT_EQ(view.frame1.backColor, platform::BackColor::kButtonFace);
  EXPECT_EQ(view.check8.backColor, platform::BackColor::kButtonFace);
  EXPECT_EQ(view.caption.text, "Corvantis Drive Warden Kit");
}

TEST_F(StartUp, HistoryIsLoadedFromScanLog) {
  // The empty line between the two entries makes no row of its own.
  fs.AddFile("C:\\App\\scan.log", 32, "one\r\n\r\ntwo\r\n");
  Start();
  EXPECT_EQ(view.listView1.items, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
}  // namespace dw::shell
