#include "app/qt/desktop_window.h"
#include "app/qt/qt_dialogs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QMouseEvent>

#include "app/qt/qt_app.h"
#include "drives/settings_keys.h"
#include "fakes/fake_application_info.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fake_random.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/memory_settings_store.h"
#include "fakes/recording_registry.h"
#include "fakes/recording_url_opener.h"
#include "scan/failure_report.h"

namespace dw::app::qt {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The real window over stand-ins for the disk, the drives and the settings: drives E and F,
// the program in C:\App.
class DesktopWindowTest : public ::testing::Test {
 protected:
  // TestApplication() comes first because Qt cannot create a widget before the application object
  // exists.
  DesktopWindowTest() {
    TestApplication();
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddDrive("E:");
    fs.AddDrive("F:");
    drives.Add("E", fakes::FakeDriveSource::Stick());
    drives.Add("F", fakes::FakeDriveSource::Stick("DATA"));
    clock.step = 0.25;  // the balloon's wait moves on
  }
  ~DesktopWindowTest() override { window.reset(); }

  // Built at the first call, not in the constructor, so that a test can still change the settings,
  // the files and the tray flags. Later calls give the same window; a flag such as trayOverDBus
  // has to be set before the first one.
  DesktopWindow& Window() {
    if (!window) {
      window = std::make_unique<DesktopWindow>(
          DesktopParts{fs, clock, settings, drives, registry, app, random, urlOpener, "C:\\App",
                       "C:\\App\\scan.log", "https://site.example/", [this] { ++ends; },
                       notificationArea, nullptr, trayOverDBus});
    }
    return *window;
  }
  void Store(const std::string& key, const std::string& value) {
    settings.Write(drives::kSettingsApplication, drives::kSettingsSection, key, value);
  }
  // The default "<absent>" tells a key that was never written from one that holds an empty value.
  std::string Stored(const std::string& key) {
    return settings.Read(drives::kSettingsApplication, drives::kSettingsSection, key, "<absent>");
  }
  std::vector<std::string> HistoryLines() {
    QCoreApplication::processEvents();  // lines reach the view once per event-loop turn
    const auto* model = Window().Window().listView1()->model();
    std::vector<std::string> lines;
    for (int r = 0; r < model->rowCount(); ++r) {
      lines.push_back(model->index(r, 0).data().toString().toStdString());
    }
    return lines;
  }

  fakes::MemoryFileSystem fs;
  fakes::FixedClock clock;
  fakes::MemorySettingsStore settings;
  fakes::FakeDriveSource drives;
  fakes::RecordingRegistry registry;
  fakes::FakeApplicationInfo app;
  fakes::FakeRandom random;
  fakes::RecordingUrlOpener urlOpener;
  std::optional<bool> notificationArea = true;
  std::optional<bool> trayOverDBus = false;
  // Counts how often the window asked for the program to end.
  int ends = 0;
  // Grows with each answered box, oldest first, so a second box in the same test is seen[1] unless
  // the test clears the list.
  std::vector<SeenBox> seen;
  std::unique_ptr<DesktopWindow> window;
};

TEST_F(DesktopWindowTest, StartsWithTheStoredSettingsInTheDesignedWindow) {
  Store("Inserted", "off");  // only "On" ticks a box
  Store("Windows Startup", "On");
  Store("FlashDrive", "DATA (F:)");
  fs.AddFile("C:\\App\\scan.log", 32, "first scan\r\nsecond scan\r\n");
  Window().Start();
  MainWindow& w = Window().Window();

  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isMinimized());
  EXPECT_EQ(w.windowTitle(), "Corvantis Drive Warden Kit");
  EXPECT_FALSE(w.windowIcon().isNull());
  EXPECT_FALSE(w.check1()->isChecked());
  EXPECT_TRUE(w.check3()->isChecked());
  EXPECT_EQ(w.check3()->text(), "Load this software at login");  // a Linux desktop's words
  EXPECT_FALSE(w.check8()->isChecked());
  EXPECT_THAT(registry.calls, IsEmpty()) << "start-up never touches the logon entry";
  EXPECT_EQ(w.combo1()->currentText(), "DATA (F:)");
  EXPECT_EQ(w.combo1()->count(), 2);
  EXPECT_EQ(w.listView1()->model()->headerData(0, Qt::Horizontal).toString(), "Scan History");
  EXPECT_THAT(HistoryLines(), ElementsAre("first scan", "second scan"));
  EXPECT_TRUE(Window().Tray().Added());
  EXPECT_FALSE(Window().Tray().Icon().icon().isNull()) << "the blue 'Q' is in the tray";

  // Fixed single border: minimise, no maximise; the size is the designed one.
  EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
  // Equal minimum and maximum sizes are what keeps the user from resizing the window.
  EXPECT_EQ(w.minimumSize(), w.maximumSize());
  // The design is measured in twips, 1440 to the inch, so the expected pixels depend on the
  // screen. At 96 dpi a width of 8040 twips is 8040 * 96 / 1440 = 536 pixels, and the button's
  // 120, 1845, 7800 and 405 are 8, 123, 520 and 27.
  const double dpi = w.logicalDpiY();
  EXPECT_EQ(w.width(), TwipsToPixels(8040, dpi));
  EXPECT_EQ(w.pushButton2()->geometry(), QRect(TwipsToPixels(120, dpi), TwipsToPixels(1845, dpi),
                                               TwipsToPixels(7800, dpi), TwipsToPixels(405, dpi)));
  EXPECT_EQ(w.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_TRUE(w.font().bold());
  EXPECT_EQ(w.font().pointSize(), 9);
}

// With nothing stored the autoscan box starts ticked, and that choice is written at once, so the
// next start reads it back. The drive list holds rows but has none chosen.
TEST_F(DesktopWindowTest, FirstStartStoresTheAutoscanOptionAndShowsNoSelection) {
  Window().Start();
  EXPECT_TRUE(Window().Window().check1()->isChecked());
  EXPECT_EQ(Stored("Inserted"), "On");
  EXPECT_EQ(Window().Window().combo1()->currentIndex(), -1);
}

TEST_F(DesktopWindowTest, StartInTrayHidesTheWindowUntilTheTrayIconIsDoubleClicked) {
  Store("Minimized", "On");
  Window().Start();
  MainWindow& w = Window().Window();
  EXPECT_FALSE(w.isVisible());
  // Qt reports the hidden window as not visible, so the state has to come from the window control,
  // which counts the tray as minimised.
  EXPECT_EQ(Window().WindowControl().State(), platform::WindowState::kMinimized)
      << "a window hidden into the tray still reads minimised";

  // The signal is emitted by hand, as no real tray is there to click. Context is what a right
  // click reports.
  emit Window().Tray().Icon().activated(QSystemTrayIcon::Context);
  EXPECT_FALSE(w.isVisible()) << "only a left double-click restores";
  emit Window().Tray().Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(w.isVisible());
  EXPECT_FALSE(w.isMinimized());
  EXPECT_EQ(Window().WindowControl().State(), platform::WindowState::kNormal);
}

// Panels that show the icon as a D-Bus item report its Activate as a single click only.
TEST_F(DesktopWindowTest, OnADBusTrayASingleClickRestoresTheWindow) {
  // Set before the first Window() call, which passes it on when it builds the window.
  trayOverDBus = true;
  Store("Minimized", "On");
  Window().Start();
  MainWindow& w = Window().Window();
  ASSERT_FALSE(w.isVisible());
  emit Window().Tray().Icon().activated(QSystemTrayIcon::Context);
  EXPECT_FALSE(w.isVisible());
  emit Window().Tray().Icon().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(Window().WindowControl().State(), platform::WindowState::kNormal);
}

// The balloon says a click brings the window back: on a classic tray too.
TEST_F(DesktopWindowTest, OnAClassicTrayASingleClickRestoresTheWindowToo) {
  Store("Minimized", "On");
  Window().Start();
  ASSERT_FALSE(Window().Window().isVisible());
  emit Window().Tray().Icon().activated(QSystemTrayIcon::Trigger);
  EXPECT_TRUE(Window().Window().isVisible());
  // The double-click's own event after its first click changes nothing.
  emit Window().Tray().Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_TRUE(Window().Window().isVisible());
}

TEST_F(DesktopWindowTest, WithoutNotificationAreaStartInTrayLeavesTheWindowOnTheTaskbar) {
  // With no tray to hold an icon, a hidden window could not be brought back, so it stays shown and
  // minimised.
  notificationArea = false;
  Store("Minimized", "On");
  Window().Start();
  EXPECT_TRUE(Window().Window().isVisible());
  EXPECT_TRUE(Window().Window().isMinimized());
}

TEST_F(DesktopWindowTest, StartScanningWithoutSelectionSaysSoUnderTheApplicationTitle) {
  Window().Start();
  // The click below does not return until its box is closed, so the answer has to be waiting
  // beforehand.
  AnswerNextBox(QMessageBox::Ok, seen);
  Window().Window().pushButton2()->click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Corvantis Drive Warden");
  EXPECT_EQ(seen[0].text, "You forgot to select USB drive to scan.");
  EXPECT_EQ(seen[0].icon, QMessageBox::NoIcon);
  EXPECT_THAT(seen[0].buttons, ElementsAre("OK"));
}

TEST_F(DesktopWindowTest, ClearLogHistoryAsksThenEmptiesTheListAndRemovesTheFile) {
  fs.AddFile("C:\\App\\scan.log", 32, "one\r\ntwo\r\n");
  Window().Start();
  ASSERT_EQ(HistoryLines().size(), 2u);

  // No comes first, to show that neither the list nor the file is touched before the user agrees.
  AnswerNextBox(QMessageBox::No, seen);
  Window().Window().pushButton1()->click();
  EXPECT_EQ(HistoryLines().size(), 2u);
  EXPECT_TRUE(fs.Exists("C:\\App\\scan.log"));

  AnswerNextBox(QMessageBox::Yes, seen);
  Window().Window().pushButton1()->click();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].title, "Clear Log History");
  EXPECT_EQ(seen[1].text, "Are you sure you want to clear the log history?");
  EXPECT_THAT(HistoryLines(), IsEmpty());
  EXPECT_FALSE(fs.Exists("C:\\App\\scan.log"));
}

// The window's scan puts what it found into the review: the rule's question as the row's words,
// its evidence beside the list; an autorun file is no program, so it starts unticked.
TEST_F(DesktopWindowTest, ScanFindingIsShownInTheReviewWithItsEvidence) {
  fs.AddFile("E:\\autorun.inf", 39, "[autorun]\r\nopen=worm.exe\r\n");
  Window().Start();
  Window().Window().combo1()->setCurrentIndex(0);
  emit Window().Window().combo1()->activated(0);
  EXPECT_EQ(Stored("FlashDrive"), "Removable Disk (E:)");

  AnswerNextReview(ReviewPress::kTickAllAndClean, seen);
  Window().Window().pushButton2()->click();

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Suspicious entries on E:");
  EXPECT_EQ(seen[0].text, "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?");
  EXPECT_EQ(seen[0].defaultButton, "unticked");
  EXPECT_THAT(seen[0].details, HasSubstr("worm.exe"));
  EXPECT_THAT(seen[0].details, HasSubstr("Not ticked: "));
  EXPECT_FALSE(fs.Exists("E:\\autorun.inf"));
  const auto lines = HistoryLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], HasSubstr("USB was scanned on "));
  EXPECT_EQ(Window().Window().windowTitle(), "Corvantis Drive Warden Kit");
}

// The drive letters are the program's own on Linux, known to no one else: the list, the caption
// while scanning, the question and its details name the stick by its label and mount folder and
// the entry by its real path.
TEST_F(DesktopWindowTest, ScanningNamesTheStickAndItsEntriesAsTheSystemDoes) {
  drives.Add("E", fakes::FakeDriveSource::Stick("STICK16"));
  drives.namesForPeople["E:"] = "STICK16 (/media/ann/STICK16)";
  fs.hostFolders["E:"] = "/media/ann/STICK16";
  fs.AddFile("E:\\helper.vbe", 7, "worm");
  Window().Start();
  Window().Window().combo1()->setCurrentIndex(0);
  emit Window().Window().combo1()->activated(0);
  EXPECT_EQ(Window().Window().combo1()->currentText().toStdString(),
            "STICK16 (/media/ann/STICK16)");

  AnswerNextReview(ReviewPress::kLeaveAll, seen);
  Window().Window().pushButton2()->click();

  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].ownerTitle, "Scanning...STICK16 (/media/ann/STICK16)");
  EXPECT_EQ(seen[0].title, "Suspicious entries on STICK16 (/media/ann/STICK16)");
  EXPECT_EQ(seen[0].text, "Malicious file /media/ann/STICK16/helper.vbe found delete it  ?");
  EXPECT_THAT(seen[0].details, HasSubstr("Path: /media/ann/STICK16/helper.vbe\n"));
  EXPECT_THAT(seen[0].details, ::testing::Not(HasSubstr("E:")));
}

// Closing has two effects: the icon leaves the tray, and the callback given to the window runs
// exactly once.
TEST_F(DesktopWindowTest, CloseTakesTheIconOutOfTheTrayAndEndsTheProgram) {
  Window().Start();
  ASSERT_TRUE(Window().Tray().Added());
  Window().Window().close();
  EXPECT_FALSE(Window().Tray().Added());
  EXPECT_EQ(ends, 1);
}

TEST_F(DesktopWindowTest, PointerTurnsCustomOverButtonsAndBackOverTheList) {
  Window().Start();
  MainWindow& w = Window().Window();
  // Sends the move straight to the widget, so the result does not hang on where the real pointer
  // is.
  const auto move = [](QWidget* target) {
    QMouseEvent event(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
  };
  move(w.pushButton3());
  EXPECT_EQ(Window().Pointer().Pointer(), platform::PointerShape::kCustom);
  // The list is a scroll area: mouse moves reach its viewport, not the list widget itself.
  move(w.listView1()->viewport());
  EXPECT_EQ(Window().Pointer().Pointer(), platform::PointerShape::kDefault);
  EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);

  // While the hourglass is set, moving over a button must not replace it, as it did with the
  // default pointer above.
  Window().Pointer().SetPointer(platform::PointerShape::kHourglass);
  move(w.pushButton1());
  EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor) << "work in progress keeps its hourglass";
}

// Minimising goes to the tray the first time and to the taskbar after the window has come back
// from it. The double-click on the icon restores the window from either place.
TEST_F(DesktopWindowTest, TaskbarMinimiseAfterTheTrayKeepsTheWindowShown) {
  Window().Start();
  auto& control = Window().WindowControl();
  control.SetState(platform::WindowState::kMinimized);  // the user minimises: into the tray
  EXPECT_FALSE(Window().Window().isVisible());
  emit Window().Tray().Icon().activated(QSystemTrayIcon::DoubleClick);
  ASSERT_TRUE(Window().Window().isVisible());

  control.SetState(platform::WindowState::kMinimized);  // the second time: the taskbar
  // Qt counts a window minimised to the taskbar as visible, so the state is checked as well.
  EXPECT_TRUE(Window().Window().isVisible());
  EXPECT_EQ(control.State(), platform::WindowState::kMinimized);
  emit Window().Tray().Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(control.State(), platform::WindowState::kNormal);
}

// QComboBox selects the first row that goes into an empty list; the drive list must not guess
// among several. A removal of the chosen drive that leaves two rebuilds the list and reselects
// nothing, so "Start Scanning" asks for a drive.
TEST_F(DesktopWindowTest, RebuiltDriveListChoosesNoDriveByItself) {
  drives.Add("G", fakes::FakeDriveSource::Stick("PHOTOS"));
  Store("FlashDrive", "DATA (F:)");
  Window().Start();
  MainWindow& w = Window().Window();
  ASSERT_EQ(w.combo1()->currentIndex(), 1);

  drives.drives.erase("F");
  Window().Form().SysInfo1_DeviceRemoveComplete(2, 1 << 5, "", 0);
  EXPECT_EQ(w.combo1()->count(), 2);
  EXPECT_EQ(w.combo1()->currentIndex(), -1);
  EXPECT_EQ(w.combo1()->currentText(), "");

  AnswerNextBox(QMessageBox::Ok, seen);
  w.pushButton2()->click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "You forgot to select USB drive to scan.");
  EXPECT_EQ(w.windowTitle(), "Corvantis Drive Warden Kit") << "no scan was started";

  // A remembered drive that is no longer there selects nothing either.
  drives.Add("F", fakes::FakeDriveSource::Stick("OTHER"));
  w.pushButton3()->click();
  EXPECT_EQ(w.combo1()->count(), 3);
  EXPECT_EQ(w.combo1()->currentIndex(), -1);
}

// The stick still there is taken when the chosen one goes, and at the next start.
TEST_F(DesktopWindowTest, TheOnlyStickLeftIsSelectedAfterAnUnplugAndARestart) {
  Store("FlashDrive", "DATA (F:)");
  Window().Start();
  MainWindow& w = Window().Window();
  drives.drives.erase("F");
  Window().Form().SysInfo1_DeviceRemoveComplete(2, 1 << 5, "", 0);
  EXPECT_EQ(w.combo1()->currentText(), "Removable Disk (E:)");
  w.pushButton3()->click();
  EXPECT_EQ(w.combo1()->currentText(), "Removable Disk (E:)");
}

// Handlers without a failure report of their own, raised by the user, with a settings store
// that cannot be written: each failure is reported under the handler's name at line 0 and the
// window goes on.
TEST_F(DesktopWindowTest, FailuresOfTheUsersClicksAreReportedAtTheWindowsEdge) {
  Window().Start();
  MainWindow& w = Window().Window();
  // Turned on after Start(), which stores a setting itself on a first start; otherwise start-up
  // would raise boxes of its own.
  settings.writesFail = true;
  // Pairs the handler's name, as the report must give it, with the user's action that raises it.
  const std::vector<std::pair<std::string, std::function<void()>>> clicks = {
      {"Check1_Click", [&] { w.check1()->click(); }},
      {"Check8_Click", [&] { w.check8()->click(); }},
      {"Check3_Click", [&] { w.check3()->click(); }},
      {"Combo1_Click", [&] { emit w.combo1()->activated(0); }},
  };
  for (const auto& [handler, click] : clicks) {
    // Emptied in each round, so that seen[0] is this click's box and a size of 1 means that it
    // raised no second one.
    seen.clear();
    AnswerNextBox(QMessageBox::Ok, seen);
    click();
    ASSERT_EQ(seen.size(), 1u) << handler;
    EXPECT_EQ(seen[0].title, "Application Error");
    EXPECT_EQ(seen[0].text,
              ShownText(scan::FailureReportText("Permission denied", handler, 0)).toStdString());
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
  }
  EXPECT_TRUE(w.isVisible());

  settings.writesFail = false;
  // Start-up ticked the box and the failed click unticked it, so this click ticks it again and
  // "On" is what gets written.
  w.check1()->click();
  EXPECT_EQ(Stored("Inserted"), "On") << "the window still works";
}

// The program's own ticking of a box during start-up stays a failure of the start-up step.
TEST_F(DesktopWindowTest, FailuresOfClicksRaisedByStartUpAreStartUpSteps) {
  Store("Minimized", "On");
  settings.writesFail = true;
  // Two answers are lined up because start-up goes on after the first failure and meets a second
  // one.
  AnswerNextBox(QMessageBox::Ok, seen);
  AnswerNextBox(QMessageBox::Ok, seen);
  Window().Start();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(
      seen[0].text,
      ShownText(scan::FailureReportText("Permission denied", "Form_Load", 138)).toStdString());
  // The report names Form_Load and a step's own number, 138 and then 140. A click by the user
  // would be reported under the click handler's name with 0.
  EXPECT_EQ(
      seen[1].text,
      ShownText(scan::FailureReportText("Permission denied", "Form_Load", 140)).toStdString());
  // The box keeps the tick that the stored setting gave it, although writing the setting back
  // failed.
  EXPECT_TRUE(Window().Window().check8()->isChecked());
}

}  // namespace
}  // namespace dw::app::qt
