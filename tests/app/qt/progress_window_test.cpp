// Long work in the real window: a Yes on a Recycler whose files read slowly, and a slow restore
// from Kept Items. The progress window appears with the right total, clicks meanwhile do nothing
// (now or later), and Cancel leaves the drive and the store as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMouseEvent>
#include <filesystem>
#include <thread>

#include "app/qt/desktop_window.h"
#include "app/qt/qt_app.h"
#include "fakes/fake_application_info.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fake_random.h"
#include "fakes/fixed_clock.h"
#include "fakes/gated_file_system.h"
#include "fakes/memory_settings_store.h"
#include "fakes/recording_registry.h"
#include "fakes/recording_url_opener.h"
#include "fakes/scripted_kept_items.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"
#include "scan/texts/size_text.h"

namespace dw::app::qt {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class NoDrives : public platform::DrivePlaces {
 public:
  std::optional<platform::DrivePlace> Find(const std::string&) override { return std::nullopt; }
};

// A press and release of the left button in the middle of `widget`, queued as a user's are.
void PostClick(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(at);
  QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                      Qt::LeftButton, Qt::LeftButton, {}));
  QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                      Qt::LeftButton, Qt::NoButton, {}));
}

// Runs `step` every 20 ms on the window's thread until it returns true or the ticker goes.
class Ticker {
 public:
  explicit Ticker(std::function<bool()> step) : step_(std::move(step)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (step_()) timer_.stop();
    });
    timer_.start();
  }

 private:
  std::function<bool()> step_;
  QTimer timer_;
};

void Save(QWidget& widget, const std::string& name) {
  widget.grab().save(QString::fromStdString(std::string(DW_SCREENSHOT_DIR) + "/" + name));
}

class ProgressWindowTest : public ::testing::Test {
 protected:
  ProgressWindowTest() {
    TestApplication();
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    disk.AddDrive("C:");
    disk.AddFolder("C:\\App");
    disk.AddDrive("E:");
    drives.Add("E", fakes::FakeDriveSource::Stick());
    clock.step = 0.25;
  }
  ~ProgressWindowTest() override {
    gate.Open();
    window.reset();
    fs::remove_all(scratch);
  }

  keep::StoreServices Services() { return {files, sha, places, scratch + "/Kept", {}}; }

  DesktopWindow& Window(keep::KeptItems* kept) {
    window = std::make_unique<DesktopWindow>(DesktopParts{
        disk, clock, settings, drives, registry, app, random, urlOpener, "C:\\App",
        "C:\\App\\scan.log", "https://site.example/", [] {}, true, kept, false, &keeper});
    return *window;
  }

  QApplication& application = TestApplication();
  std::string scratch =
      (fs::temp_directory_path() / ("dw-progress-window-" + std::to_string(::getpid()))).string();
  // The first 100 KB read at once, the rest when the test says.
  fakes::ReadGate gate{100 * 1024};
  fakes::GatedFileSystem disk{gate};
  platform::linux_backend::LinuxHostFiles files;
  platform::linux_backend::LinuxSha256 sha;
  NoDrives places;
  keep::Keeper keeper{Services()};
  fakes::FixedClock clock;
  fakes::MemorySettingsStore settings;
  fakes::FakeDriveSource drives;
  fakes::RecordingRegistry registry;
  fakes::FakeApplicationInfo app;
  fakes::FakeRandom random;
  fakes::RecordingUrlOpener urlOpener;
  std::vector<SeenBox> seen;
  std::unique_ptr<DesktopWindow> window;
};

TEST_F(ProgressWindowTest, AKeepShowsItsProgressIgnoresClicksAndCancelLeavesDriveAndStore) {
  const std::string part(300 * 1024, 'w');
  disk.AddFolder("E:\\Recycler", 16 | 6);
  disk.AddFile("E:\\Recycler\\a.bin", 32, part);
  disk.AddFile("E:\\Recycler\\b.bin", 32, part);
  keep::KeptStore store(Services());
  DesktopWindow& desktop = Window(&store);
  desktop.Start();
  MainWindow& w = desktop.Window();
  w.combo1()->setCurrentIndex(0);
  const std::size_t linesBefore = static_cast<std::size_t>(w.listView1()->model()->rowCount());

  // The Recycler row, unticked as its files are of no known kind, ticked and cleaned.
  AnswerNextReview(ReviewPress::kTickAllAndClean, seen);
  struct Seen {
    std::string what, name, count;
    int barMaximum = 0;
    bool commandsEnabled = true;
  } during;
  bool posted = false;
  const auto started = std::chrono::steady_clock::now();
  Ticker script([&] {
    ProgressWindow* progress = desktop.LongWork().Shown();
    if (progress == nullptr || !gate.Waiting()) {
      // A window that never comes must not hang the test.
      if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) {
        gate.Open();
        return true;
      }
      return false;
    }
    if (!posted) {
      during = {progress->what()->text().toStdString(), progress->name()->text().toStdString(),
                progress->count()->text().toStdString(), progress->bar()->maximum(),
                w.pushButton2()->isEnabled() || w.pushButton1()->isEnabled() ||
                    w.check1()->isEnabled() || w.combo1()->isEnabled()};
      Save(w, "progress-main-window.png");
      Save(*progress, "progress-window.png");
      // Clear Log History and Start Scanning clicked, and a scan asked for by the form itself.
      PostClick(w.pushButton1());
      PostClick(w.pushButton2());
      PostClick(w.listView1()->viewport());
      desktop.Form().PushButton2_Click();
      posted = true;
      return false;
    }
    progress->cancelButton()->click();
    EXPECT_FALSE(progress->cancelButton()->isEnabled());
    // What the cancel left of the cleaning.
    AnswerNextBox(QMessageBox::Ok, seen);
    gate.Open();
    return true;
  });
  w.pushButton2()->click();
  // Anything still queued runs now, as it would once the window is free.
  QCoreApplication::processEvents();

  // The review's cleaning names the drive; the count is the copy's.
  EXPECT_EQ(during.what, "Cleaning");
  EXPECT_EQ(during.name, "E:");
  EXPECT_THAT(during.count, HasSubstr(" of " + scan::SizeText(600 * 1024)));
  EXPECT_EQ(during.barMaximum, 1000);
  EXPECT_FALSE(during.commandsEnabled);
  // The review, then the messages; no Clear Log History question, no second scan.
  // A cancel while the review's copies are made leaves the whole of it, told in one box.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].text,
            "Cleaning was cancelled; what was not done yet is still on E: as it was.");
  EXPECT_EQ(disk.ContentOf("E:\\Recycler\\a.bin"), part);
  EXPECT_EQ(disk.ContentOf("E:\\Recycler\\b.bin"), part);
  EXPECT_TRUE(store.List().empty());
  EXPECT_TRUE(fs::is_empty(scratch + "/Kept")) << "no part of the copy is left";
  EXPECT_EQ(static_cast<std::size_t>(w.listView1()->model()->rowCount()), linesBefore + 1);
  EXPECT_TRUE(w.pushButton2()->isEnabled());
  EXPECT_TRUE(w.check1()->isEnabled());
  EXPECT_EQ(desktop.LongWork().Shown(), nullptr);
}

TEST_F(ProgressWindowTest, ShortWorkShowsNoWindowAndTheEntryGoesKept) {
  gate.Open();
  disk.AddFolder("E:\\Recycler", 16 | 6);
  disk.AddFile("E:\\Recycler\\a.bin", 32, "small");
  keep::KeptStore store(Services());
  DesktopWindow& desktop = Window(&store);
  desktop.Start();
  desktop.Window().combo1()->setCurrentIndex(0);
  bool shown = false;
  Ticker watch([&] {
    shown = shown || desktop.LongWork().Shown() != nullptr;
    return false;
  });
  AnswerNextReview(ReviewPress::kTickAllAndClean, seen);
  // After the scan, a note says where the kept copy is restored: OK closes it.
  QTimer noteCloser;
  noteCloser.setInterval(10);
  QObject::connect(&noteCloser, &QTimer::timeout, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && box->button(QMessageBox::Ok) != nullptr)
      box->button(QMessageBox::Ok)->click();
  });
  noteCloser.start();
  desktop.Window().pushButton2()->click();
  noteCloser.stop();
  EXPECT_FALSE(shown);
  EXPECT_FALSE(disk.Exists("E:\\Recycler"));
  EXPECT_EQ(store.List().size(), 1u);
}

// A store whose restore reads slowly: it tells its total, then waits for the gate a bite at a
// time, and gives up when cancelled.
class SlowKeptItems : public fakes::ScriptedKeptItems {
 public:
  explicit SlowKeptItems(fakes::ReadGate& gate) : gate_(gate) {}
  keep::RestoreOutcome Restore(const std::string& id, const std::optional<std::string>& folder,
                               platform::WorkProgress* progress) override {
    progress->SetWhat("Restoring");
    progress->SetTotal(10 * kBite, platform::WorkProgress::Unit::kBytes);
    for (int i = 0; i < 10; ++i) {
      gate_.Pass(kBite);
      progress->Add(kBite);
      progress->ThrowIfCancelled();
    }
    return ScriptedKeptItems::Restore(id, folder, progress);
  }
  static constexpr std::uint64_t kBite = 100 * 1024;

 private:
  fakes::ReadGate& gate_;
};

TEST_F(ProgressWindowTest, ARestoreShowsItsProgressAndCancelRestoresNothing) {
  SlowKeptItems kept(gate);
  kept.items = {fakes::ScriptedKeptItems::Item("1", 1'700'000'000, "E:", "E:\\Recycler",
                                               10 * SlowKeptItems::kBite, true)};
  DesktopWindow& desktop = Window(&kept);
  desktop.Start();
  KeptItemsWindow& keptWindow = desktop.KeptItems().Window();
  keptWindow.Open();
  keptWindow.list()->setCurrentItem(keptWindow.list()->topLevelItem(0));
  std::string count, name;
  bool restoreEnabled = true;
  Ticker script([&] {
    ProgressWindow* progress = desktop.LongWork().Shown();
    if (progress == nullptr || !gate.Waiting()) return false;
    count = progress->count()->text().toStdString();
    name = progress->name()->text().toStdString();
    Save(*progress, "progress-restore-window.png");
    PostClick(keptWindow.restoreButton());
    PostClick(desktop.Window().pushButton2());
    restoreEnabled = desktop.Window().pushButton2()->isEnabled();
    progress->cancelButton()->click();
    gate.Open();
    return true;
  });
  keptWindow.restoreButton()->click();
  QCoreApplication::processEvents();

  EXPECT_EQ(name, "E:\\Recycler");
  EXPECT_EQ(count, scan::SizeText(SlowKeptItems::kBite) + " of " +
                       scan::SizeText(10 * SlowKeptItems::kBite));
  EXPECT_FALSE(restoreEnabled) << "the main window's commands are grey during a restore too";
  EXPECT_TRUE(kept.restores.empty()) << "cancelled before the store was asked to finish";
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(desktop.Window().listView1()->model()->rowCount(), 0) << "no scan ran";
}

}  // namespace
}  // namespace dw::app::qt
