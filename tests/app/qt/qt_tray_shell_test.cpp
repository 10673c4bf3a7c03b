/*
 * Tests the tray shell that puts a system tray icon behind the calls of the tray interface, in two
 * layers. The first drives the shell alone and compares the events it reports, kept as text, with
 * expected lists. The second puts the tray control on top and checks what reaches its host. Clicks
 * are imitated by emitting the signals of the QSystemTrayIcon directly, so no real tray or mouse
 * is needed. All tests share one QApplication, which has to exist before any shell or icon is
 * made.
 */
#include "app/qt/qt_tray_shell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "desktop/sys_tray.h"
#include "fakes/fake_tray_host.h"

namespace dw::app::qt {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

QApplication* App() {
  // QApplication keeps references to argc and argv for as long as it lives, so all of them are
  // static. The application is never deleted and serves every test in the process.
  static int argc = 1;
  static char name[] = "qt_tray_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return app;
}

class QtTest : public ::testing::Test {
 protected:
  // Made before the members of the tests, which need the application.
  QtTest() {
    // Run directly rather than through CTest: still offscreen, never on the user's desktop.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set by now, because Qt picks its platform plugin while the
    // QApplication is being constructed.
    App();
  }

  // Each call draws a new pixmap, so two icons have different cache keys even in the same color,
  // while copies of one icon share a key.
  static QIcon SomeIcon(Qt::GlobalColor color) {
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
  }

  // Runs Qt's events until `done` holds or two seconds have passed.
  template <class Done>
  static bool RunEventsUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 2000) QCoreApplication::processEvents();
    // Asked once more after the loop, so a condition met by the very last round of events still
    // counts as success.
    return done();
  }
};

// What the shell tells the one that added the icon, as text such as "Down 1 0" (button, id).
class RecordedEvents : public platform::TrayEvents {
 public:
  // In order of arrival. Tests clear it between steps so that each check sees only its own events.
  std::vector<std::string> seen;
  void TrayMouseMove(std::int32_t id) override { seen.push_back("Move " + std::to_string(id)); }
  void TrayMouseDown(std::int16_t button, std::int32_t id) override {
    seen.push_back("Down " + std::to_string(button) + " " + std::to_string(id));
  }
  void TrayMouseUp(std::int16_t button, std::int32_t id) override {
    seen.push_back("Up " + std::to_string(button) + " " + std::to_string(id));
  }
  void TrayDoubleClick(std::int16_t button, std::int32_t id) override {
    seen.push_back("DoubleClick " + std::to_string(button) + " " + std::to_string(id));
  }
  void BalloonClosed() override { seen.push_back("BalloonClosed"); }
};

// The adapter alone, reporting to recorded events.
class QtTrayShellTest : public QtTest {
 protected:
  // Declared before the shell, so it is destroyed after it: the shell goes on reporting to this
  // object once the icon is added.
  RecordedEvents events;
  QtTrayShell shell;

  void AddBare() { shell.Add(events, std::nullopt, ""); }
};

TEST_F(QtTrayShellTest, CallsBecomeIconTipAndVisibility) {
  const QIcon blue = SomeIcon(Qt::blue);
  shell.Add(events, shell.RegisterIcon(blue), "Dedude Duvire");
  EXPECT_TRUE(shell.Icon().isVisible());
  EXPECT_EQ(shell.Icon().toolTip(), "Dedude Duvire");
  // Equal cache keys show that the very icon registered came back through its handle, not just one
  // that looks alike.
  EXPECT_EQ(shell.Icon().icon().cacheKey(), blue.cacheKey());

  shell.SetTip("Corvantis Drive Warden Kit \xE2\x82\xAC");  // UTF-8 passes through
  EXPECT_EQ(shell.Icon().toolTip(), QString::fromUtf8("Corvantis Drive Warden Kit \xE2\x82\xAC"));
  shell.SetTip("");
  EXPECT_EQ(shell.Icon().toolTip(), "");

  // One icon: a second add changes nothing.
  RecordedEvents others;
  shell.Add(others, std::nullopt, "other");
  EXPECT_EQ(shell.Icon().toolTip(), "");
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_THAT(others.seen, IsEmpty());
  // The signal was emitted after the second add, yet it reached the first receiver: the refused
  // add did not replace it.
  EXPECT_THAT(events.seen, ElementsAre("DoubleClick 1 0"));

  shell.Delete();
  EXPECT_FALSE(shell.Icon().isVisible());
  EXPECT_FALSE(shell.Added());
  shell.SetTip("gone");
  EXPECT_EQ(shell.Icon().toolTip(), "") << "an icon that is not there takes no tip";
}

// Qt refuses to show an icon without a picture and warns about it on every start: an icon added
// before its picture waits for it, and shows without a word once it comes.
TEST_F(QtTrayShellTest, AnIconWithoutAPictureWaitsForIt) {
  // Static because a Qt message handler is a plain function pointer, so the lambda cannot capture
  // a local list. It is cleared next, as a repeated run in the same process would find the old
  // messages.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.push_back(text); });
  AddBare();
  EXPECT_TRUE(shell.Added());
  EXPECT_FALSE(shell.Icon().isVisible());
  shell.SetIcon(shell.RegisterIcon(SomeIcon(Qt::blue)));
  EXPECT_TRUE(shell.Icon().isVisible());
  // Put back before the last check. The checks above are all EXPECT, which do not leave the test
  // early, so this line is reached even when one fails.
  qInstallMessageHandler(previous);
  EXPECT_FALSE(warnings.join("\n").contains("No Icon set")) << warnings.join("\n").toStdString();
}

TEST_F(QtTrayShellTest, BalloonShowsAndHidingOrAnEmptyBalloonTakesItDown) {
  AddBare();
  shell.ShowBalloon("Corvantis Drive Warden Kit", "has been minimized to the system tray.", 5000);
  EXPECT_TRUE(shell.BalloonPending());
  shell.HideBalloon(5000);
  EXPECT_FALSE(shell.BalloonPending());

  shell.ShowBalloon("Corvantis Drive Warden Kit", "again", 5000);
  shell.ShowBalloon("", "", 5000);
  EXPECT_FALSE(shell.BalloonPending());
  EXPECT_THAT(events.seen, IsEmpty()) << "taking it down is not a timeout";
}

// One reason Qt gives for an activation and the full list of events it must produce, in order. An
// empty list means that nothing may be reported.
struct ActivationCase {
  QSystemTrayIcon::ActivationReason reason;
  std::vector<std::string> events;
};

TEST_F(QtTrayShellTest, IconActivationsBecomeMouseEvents) {
  // Qt reports a click as one signal, while the tray interface has a press and a release: Trigger
  // gives both for button 1, Context both for button 2. A double click gives its single event
  // without either.
  const ActivationCase cases[] = {
      {QSystemTrayIcon::DoubleClick, {"DoubleClick 1 0"}},
      {QSystemTrayIcon::Trigger, {"Down 1 0", "Up 1 0"}},
      {QSystemTrayIcon::Context, {"Down 2 0", "Up 2 0"}},
      {QSystemTrayIcon::MiddleClick, {}},
      {QSystemTrayIcon::Unknown, {}},
  };
  // Nothing is reported before the icon is added.
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_THAT(events.seen, IsEmpty());

  AddBare();
  for (const ActivationCase& c : cases) {
    events.seen.clear();
    emit shell.Icon().activated(c.reason);
    EXPECT_THAT(events.seen, ElementsAreArray(c.events)) << c.reason;
  }

  shell.Delete();
  events.seen.clear();
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_THAT(events.seen, IsEmpty());
}

TEST_F(QtTrayShellTest, BalloonClickAndBalloonTimeoutAreReported) {
  AddBare();
  shell.ShowBalloon("", "text", 40);
  emit shell.Icon().messageClicked();
  EXPECT_THAT(events.seen, ElementsAre("BalloonClosed"));
  // A clicked balloon does not time out as well.
  QElapsedTimer waited;
  // Waits 120 ms, three times the balloon's 40 ms, so a timeout left running by the click would
  // add a second BalloonClosed here.
  waited.start();
  while (waited.elapsed() < 120) QCoreApplication::processEvents();
  EXPECT_THAT(events.seen, ElementsAre("BalloonClosed"));

  events.seen.clear();
  // Nobody clicks this one, so the event can only come from the timeout.
  shell.ShowBalloon("", "text", 40);
  EXPECT_TRUE(RunEventsUntil([&] { return !events.seen.empty(); }));
  EXPECT_THAT(events.seen, ElementsAre("BalloonClosed"));
}

// The whole path of the Linux build: the tray control over the Qt shell.
class SteadySeconds : public platform::Clock {
 public:
  platform::LocalDateTime Now() override { return {}; }
  platform::LocalDateTime Local(std::int64_t) override { return {}; }
  std::string ShortDate(const platform::LocalDateTime&) override { return {}; }
  std::string LongTime(const platform::LocalDateTime&) override { return {}; }
  // A steady clock does not jump when the system time is changed, so differences between two
  // readings are true waiting times, in seconds with fractions.
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

class QtPump : public platform::EventPump {
 public:
  void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
};

// Swaps the fake's event pump and clock for working ones, so waits take real time and Qt's timers
// and signals are delivered meanwhile.
class QtHost : public fakes::FakeTrayHost {
 public:
  QtPump qtPump;
  SteadySeconds steady;
  platform::EventPump& Pump() override { return qtPump; }
  platform::Clock& SecondsClock() override { return steady; }
};

class QtTrayPathTest : public QtTest {
 protected:
  // The control is handed the shell and the host by reference, so both are declared before it and
  // outlive it.
  QtTrayShell shell;
  QtHost host;
  std::unique_ptr<desktop::cSysTray> control;

  void SetUp() override { control = std::make_unique<desktop::cSysTray>(host, shell, &host); }
  void TearDown() override { control.reset(); }
};

TEST_F(QtTrayPathTest, TrayControlDrivesTheQtIconAndGetsItsEvents) {
  const QIcon q = SomeIcon(Qt::darkBlue);
  control->SetTrayIcon(std::make_shared<desktop::Picture>(
      desktop::Picture{desktop::PictureType::kIcon, shell.RegisterIcon(q)}));
  control->SetText("Corvantis Drive Warden Kit");
  control->SetInTray(true);
  ASSERT_TRUE(shell.Icon().isVisible());
  EXPECT_EQ(shell.Icon().toolTip(), "Corvantis Drive Warden Kit");
  EXPECT_EQ(shell.Icon().icon().cacheKey(), q.cacheKey());

  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  emit shell.Icon().activated(QSystemTrayIcon::Context);
  // The Context signal arrives as a press and a release of button 2, now under the names the host
  // records.
  EXPECT_THAT(host.events, ElementsAre("MouseDblClick 1 0", "MouseDown 2 0", "MouseUp 2 0"));

  control->SetInTray(false);
  EXPECT_FALSE(shell.Icon().isVisible());
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  // Still the three events from before: the double click after removal added none.
  EXPECT_EQ(host.events.size(), 3u);
}

TEST_F(QtTrayPathTest, ClickedBalloonEndsTheBalloonWait) {
  control->SetInTray(true);
  // Set up before the call below, which does not return until the balloon's wait is over. The icon
  // is the timer's context, so the click is dropped if the icon is gone.
  QTimer::singleShot(30, &shell.Icon(), [this] { emit shell.Icon().messageClicked(); });
  QElapsedTimer waited;
  waited.start();
  control->ShowBalloon("has been minimized to the system tray.", "Corvantis Drive Warden Kit", 5,
                       true);
  EXPECT_LT(waited.elapsed(), 4000);
  EXPECT_FALSE(control->BalloonVisible());
}

TEST_F(QtTrayPathTest, DestroyingTheControlTakesTheIconAway) {
  control->SetTrayIcon(std::make_shared<desktop::Picture>(
      desktop::Picture{desktop::PictureType::kIcon, shell.RegisterIcon(SomeIcon(Qt::blue))}));
  control->SetInTray(true);
  ASSERT_TRUE(shell.Icon().isVisible());
  // Destroyed here and not in TearDown, so that the shell can still be looked at. The later reset
  // of the empty pointer does nothing.
  control.reset();
  EXPECT_FALSE(shell.Icon().isVisible());
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_THAT(host.events, IsEmpty());
}

}  // namespace
}  // namespace dw::app::qt
