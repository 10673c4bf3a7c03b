/*
 * Checks how notify-icon records become a Qt tray icon and how that icon's signals travel back as
 * callback messages. The first group sends serialized records straight to the shell and reads what
 * a fake window received. The second puts the tray control in front: its calls go through the
 * shell to the icon, and activations return through the message window to both the window's own
 * procedure and the host's events. Tests emit the icon's signals themselves, so no real tray is
 * needed, but balloon timeouts come only while Qt's events are being run.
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
#include <vector>

#include "app/qt/message_windows.h"
#include "desktop/notify_icon_record.h"
#include "desktop/sys_tray.h"
#include "fakes/fake_tray_host.h"
#include "fakes/fake_tray_window.h"

namespace dw::app::qt {
namespace {

namespace tray = platform::tray;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
// static. The static pointer gives the whole program one application, which is as many as Qt
// permits.
QApplication* App() {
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
    // QApplication picks its platform while it is being built, so the variable has to be set
    // before this call.
    App();
  }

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
    return done();
  }
};

// The adapter alone, reporting to a fake window.
class QtTrayShellTest : public QtTest {
 protected:
  fakes::FakeTrayWindow window;
  QtTrayShell shell{window};

  // A record for the one icon these tests use. hWnd and uID tell which icon is meant, and uFlags
  // tells which of the other fields count, so a test sets the flag along with the field.
  desktop::NotifyIconRecord Base(std::uint32_t flags) {
    desktop::NotifyIconRecord r;
    r.cbSize = 488;
    r.hWnd = static_cast<std::uint32_t>(fakes::FakeTrayWindow::kHandle);
    r.uID = 0;
    r.uFlags = flags;
    return r;
  }
  // The record goes over as bytes in the encoding the shell itself names, so serializing and
  // parsing are tested along the way.
  bool Send(std::uint32_t message, const desktop::NotifyIconRecord& r) {
    return shell.NotifyIcon(message, desktop::SerializeNotifyIconRecord(r, shell.Encoding()));
  }
  // Adds the icon without a picture, so it is added but not yet visible. A failed ASSERT here
  // leaves this helper, not the calling test, which then runs on.
  void AddWithCallback() {
    auto add = Base(tray::kNifMessage);
    add.uCallbackMessage = tray::kCallbackMessage;
    ASSERT_TRUE(Send(tray::kNimAdd, add));
  }
  std::vector<platform::LParam> TrayMessagesSeen() const {
    std::vector<platform::LParam> seen;
    for (const auto& m : window.ownMessages) {
      // The message is the number given in uCallbackMessage, and wParam is the record's uID, 0 in
      // Base.
      EXPECT_EQ(m.message, tray::kCallbackMessage);
      EXPECT_EQ(m.wParam, 0u);
      seen.push_back(m.lParam);
    }
    return seen;
  }
};

TEST_F(QtTrayShellTest, RecordsBecomeIconTipAndVisibility) {
  const QIcon blue = SomeIcon(Qt::blue);
  const std::uint32_t handle = shell.RegisterIcon(blue);
  auto add = Base(tray::kNifMessage | tray::kNifIcon | tray::kNifTip);
  add.uCallbackMessage = tray::kCallbackMessage;
  add.hIcon = handle;
  add.szTip = "Dedude Duvire";
  ASSERT_TRUE(Send(tray::kNimAdd, add));
  EXPECT_TRUE(shell.Icon().isVisible());
  EXPECT_EQ(shell.Icon().toolTip(), "Dedude Duvire");
  EXPECT_EQ(shell.Icon().icon().cacheKey(), blue.cacheKey());

  auto tip = Base(tray::kNifTip);
  tip.szTip = "Corvantis Drive Warden Kit \xE2\x82\xAC";  // UTF-8 passes through
  EXPECT_TRUE(Send(tray::kNimModify, tip));
  EXPECT_EQ(shell.Icon().toolTip(), QString::fromUtf8("Corvantis Drive Warden Kit \xE2\x82\xAC"));
  tip.szTip = "";
  EXPECT_TRUE(Send(tray::kNimModify, tip));
  EXPECT_EQ(shell.Icon().toolTip(), "");

  // A record for an icon that is not there is refused, as the shell does.
  auto other = Base(tray::kNifTip);
  other.uID = 5;
  other.szTip = "other";
  EXPECT_FALSE(Send(tray::kNimModify, other));
  EXPECT_FALSE(Send(tray::kNimAdd, add)) << "the icon is already there";

  // Deleting needs no flags, since the window and the id are enough to find the icon.
  EXPECT_TRUE(Send(tray::kNimDelete, Base(0)));
  EXPECT_FALSE(shell.Icon().isVisible());
  EXPECT_FALSE(shell.Added());
  EXPECT_FALSE(Send(tray::kNimModify, tip));
}

// Qt refuses to show an icon without a picture and warns about it on every start: an icon added
// before its picture waits for it, and shows without a word once it comes.
TEST_F(QtTrayShellTest, AnIconWithoutAPictureWaitsForIt) {
  static QStringList warnings;
  warnings.clear();
  // The handler is a plain function pointer, so the lambda can capture nothing and `warnings` must
  // be static. The checks before the handler is put back are EXPECTs, so a failing one cannot
  // leave it installed for later tests.
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.push_back(text); });
  AddWithCallback();
  EXPECT_TRUE(shell.Added());
  EXPECT_FALSE(shell.Icon().isVisible());
  auto picture = Base(tray::kNifIcon);
  picture.hIcon = shell.RegisterIcon(SomeIcon(Qt::blue));
  EXPECT_TRUE(Send(tray::kNimModify, picture));
  EXPECT_TRUE(shell.Icon().isVisible());
  qInstallMessageHandler(previous);
  EXPECT_FALSE(warnings.join("\n").contains("No Icon set")) << warnings.join("\n").toStdString();
}

TEST_F(QtTrayShellTest, BalloonRecordShowsAndEmptyBalloonTakesItDown) {
  AddWithCallback();
  auto balloon = Base(tray::kNifInfo);
  balloon.szInfoTitle = "Corvantis Drive Warden Kit";
  balloon.szInfo = "has been minimized to the system tray.";
  balloon.uTimeout = 5000;
  ASSERT_TRUE(Send(tray::kNimModify, balloon));
  EXPECT_TRUE(shell.BalloonPending());

  balloon.szInfoTitle = "";
  balloon.szInfo = "";
  ASSERT_TRUE(Send(tray::kNimModify, balloon));
  EXPECT_FALSE(shell.BalloonPending());
  EXPECT_THAT(window.ownMessages, IsEmpty()) << "taking it down is not a timeout";
}

struct ActivationCase {
  QSystemTrayIcon::ActivationReason reason;
  std::vector<platform::LParam> messages;
};

TEST_F(QtTrayShellTest, IconActivationsBecomeMouseCallbackMessages) {
  // Qt reports a click as one activation, while the window expects a press and a release, so a
  // click gives two messages in that order. A double click gives one, and an unknown reason gives
  // none.
  const ActivationCase cases[] = {
      {QSystemTrayIcon::DoubleClick, {515}},  {QSystemTrayIcon::Trigger, {513, 514}},
      {QSystemTrayIcon::Context, {516, 517}}, {QSystemTrayIcon::MiddleClick, {519, 520}},
      {QSystemTrayIcon::Unknown, {}},
  };
  // Nothing is reported before the icon is added with a callback message.
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_THAT(window.ownMessages, IsEmpty());

  AddWithCallback();
  for (const ActivationCase& c : cases) {
    window.ownMessages.clear();
    emit shell.Icon().activated(c.reason);
    EXPECT_THAT(TrayMessagesSeen(), ElementsAreArray(c.messages)) << c.reason;
  }

  ASSERT_TRUE(Send(tray::kNimDelete, Base(0)));
  window.ownMessages.clear();
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_THAT(window.ownMessages, IsEmpty());
}

TEST_F(QtTrayShellTest, BalloonClickAndBalloonTimeoutAreReported) {
  AddWithCallback();
  auto balloon = Base(tray::kNifInfo);
  balloon.szInfo = "text";
  // The timeout is in milliseconds. After the click, events run for 120 ms, three times this
  // value, so a timer still going would show up as a second message.
  balloon.uTimeout = 40;
  ASSERT_TRUE(Send(tray::kNimModify, balloon));
  emit shell.Icon().messageClicked();
  EXPECT_THAT(TrayMessagesSeen(), ElementsAre(tray::kBalloonUserClick));
  // A clicked balloon does not time out as well.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 120) QCoreApplication::processEvents();
  EXPECT_THAT(TrayMessagesSeen(), ElementsAre(tray::kBalloonUserClick));

  window.ownMessages.clear();
  ASSERT_TRUE(Send(tray::kNimModify, balloon));
  EXPECT_TRUE(RunEventsUntil([&] { return !window.ownMessages.empty(); }));
  EXPECT_THAT(TrayMessagesSeen(), ElementsAre(tray::kBalloonTimeout));
}

// The whole path of the Linux build: the tray control hooked on a window of its own, the Qt
// shell reporting to that window.
class SteadySeconds : public platform::Clock {
 public:
  // The tray path needs elapsed seconds and no dates, so the date functions here return empty
  // values.
  platform::LocalDateTime Now() override { return {}; }
  platform::LocalDateTime Local(std::int64_t) override { return {}; }
  std::string ShortDate(const platform::LocalDateTime&) override { return {}; }
  std::string LongTime(const platform::LocalDateTime&) override { return {}; }
  double Seconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

class QtPump : public platform::EventPump {
 public:
  // Runs Qt's own events while the control waits, so signals and timers that fire during a balloon
  // can reach the window and end the wait.
  void ProcessPendingEvents() override { QCoreApplication::processEvents(); }
};

class QtHost : public fakes::FakeTrayHost {
 public:
  QtPump qtPump;
  SteadySeconds steady;
  platform::EventPump& Pump() override { return qtPump; }
  platform::Clock& SecondsClock() override { return steady; }
};

// OwnProcedure is handed over as a plain function and has no object to record into, hence a
// global, which SetUp empties before each test.
std::vector<platform::LParam> ownProcedureSaw;

platform::MessageResult OwnProcedure(platform::WindowHandle, std::uint32_t message,
                                     platform::WParam, platform::LParam lParam) {
  if (message == tray::kCallbackMessage) ownProcedureSaw.push_back(lParam);
  return 0;
}

class QtTrayPathTest : public QtTest {
 protected:
  MessageWindows windows;
  QtTrayShell shell{windows};
  QtHost host;
  std::unique_ptr<desktop::cSysTray> control;

  void SetUp() override {
    ownProcedureSaw.clear();
    // The control is built on the host's window, so the handle must be in place before the next
    // line.
    host.window = windows.Create(&OwnProcedure);
    control = std::make_unique<desktop::cSysTray>(host, shell, windows);
  }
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
  // The double click gives one event and the context activation two, press and release, three in
  // all. The count is checked again after removal.
  EXPECT_THAT(host.events, ElementsAre("MouseDblClick 1 0", "MouseDown 2 0", "MouseUp 2 0"));
  EXPECT_THAT(ownProcedureSaw, ElementsAre(515, 516, 517)) << "the window still sees them";

  control->SetInTray(false);
  EXPECT_FALSE(shell.Icon().isVisible());
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(host.events.size(), 3u);
}

TEST_F(QtTrayPathTest, ClickedBalloonEndsTheBalloonWait) {
  control->SetInTray(true);
  // ShowBalloon waits before it returns, so the click is scheduled first and arrives 30 ms into
  // that wait. Running the full 5 seconds would break the 4000 ms limit below, which shows that
  // the click ended the wait.
  QTimer::singleShot(30, &shell.Icon(), [this] { emit shell.Icon().messageClicked(); });
  QElapsedTimer waited;
  waited.start();
  control->ShowBalloon("has been minimized to the system tray.", "Corvantis Drive Warden Kit", 5,
                       true);
  EXPECT_LT(waited.elapsed(), 4000);
  EXPECT_FALSE(control->BalloonVisible());
  EXPECT_THAT(ownProcedureSaw, ElementsAre(tray::kBalloonUserClick));
}

TEST_F(QtTrayPathTest, DestroyingTheControlTakesTheIconAway) {
  control->SetTrayIcon(std::make_shared<desktop::Picture>(
      desktop::Picture{desktop::PictureType::kIcon, shell.RegisterIcon(SomeIcon(Qt::blue))}));
  control->SetInTray(true);
  ASSERT_TRUE(shell.Icon().isVisible());
  // Destroying the control must remove the icon without a SetInTray(false) first. The reset in
  // TearDown then finds an empty pointer and does nothing.
  control.reset();
  EXPECT_FALSE(shell.Icon().isVisible());
  emit shell.Icon().activated(QSystemTrayIcon::DoubleClick);
  EXPECT_THAT(ownProcedureSaw, IsEmpty());
}

}  // namespace
}  // namespace dw::app::qt
