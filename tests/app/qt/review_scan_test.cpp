// The window's scan of a stick a VBS shortcut worm hit, answered in the real review dialog:
// only what stayed ticked is changed, and leaving changes nothing.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <memory>
#include <string>

#include "app/qt/desktop_window.h"
#include "app/qt/qt_app.h"
#include "app/qt/review_dialog.h"
#include "app/qt/review_model.h"
#include "fakes/fake_application_info.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fake_random.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/memory_settings_store.h"
#include "fakes/recording_registry.h"
#include "fakes/recording_url_opener.h"
#include "fakes/shortcut_writer.h"

namespace dw::app::qt {
namespace {

constexpr std::uint32_t kHiddenSystem = 0x06;
constexpr int kFiles = 5;

std::string File(int i) {
  return "E:\\file" + std::to_string(i) + ".txt";
}

class ReviewScanTest : public ::testing::Test {
 protected:
  ReviewScanTest() {
    TestApplication();
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    fs.AddDrive("E:");
    drives.Add("E", fakes::FakeDriveSource::Stick());
    // The owner's files hidden, a shortcut starting the worm's script in the place of each.
    for (int i = 0; i < kFiles; ++i) {
      fakes::ShortcutSpec spec;
      spec.idListPath = spec.linkInfoPath = "C:\\Windows\\system32\\cmd.exe";
      spec.arguments = "/c start helper.vbe&start file" + std::to_string(i) + ".txt&exit";
      fs.AddFile(File(i), 0x26, "owner's text " + std::to_string(i));
      fs.AddFile(File(i) + ".lnk", 0x20, fakes::WriteShortcut(spec));
    }
    fs.AddFile("E:\\helper.vbe", 0x22, "#@~^ encoded script");
    window = std::make_unique<DesktopWindow>(
        DesktopParts{fs, clock, settings, drives, registry, app, random, urlOpener, "C:\\App",
                     "C:\\App\\scan.log", "https://site.example/", [] {}, true, nullptr, false});
    window->Start();
    window->Window().combo1()->setCurrentIndex(0);
    emit window->Window().combo1()->activated(0);
  }

  // Scans drive E, acting on the review with `act` once it is open; every message box after it
  // is acknowledged.
  bool ScanWith(std::function<void(ReviewDialog&)> act) {
    bool reviewed = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* review = dynamic_cast<ReviewDialog*>(modal); review && review->isVisible()) {
        if (reviewed) return;
        reviewed = true;
        act(*review);
        if (review->isVisible()) review->reject();
      } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->isVisible()) {
        box->accept();
      }
    });
    timer.start();
    window->Window().pushButton2()->click();
    RunEventsUntil([&] { return QApplication::activeModalWidget() == nullptr; });
    return reviewed;
  }

  fakes::MemoryFileSystem fs;
  fakes::FixedClock clock;
  fakes::MemorySettingsStore settings;
  fakes::FakeDriveSource drives;
  fakes::RecordingRegistry registry;
  fakes::FakeApplicationInfo app;
  fakes::FakeRandom random;
  fakes::RecordingUrlOpener urlOpener;
  std::unique_ptr<DesktopWindow> window;
};

// Two shortcuts and the whole group of hidden files unticked with the keyboard, then Enter: the
// other shortcuts and the script go, the two stay, and every file stays hidden.
TEST_F(ReviewScanTest, CleanChangesOnlyTheTickedEntries) {
  const bool reviewed = ScanWith([](ReviewDialog& review) {
    QTreeView* tree = review.Tree();
    QTest::keyClick(tree, Qt::Key_Space);  // the first shortcut
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Down);
    QTest::keyClick(tree, Qt::Key_Space);  // the third
    tree->setCurrentIndex(review.Model()->GroupIndex(2));
    QTest::keyClick(tree, Qt::Key_Space);  // every file to make visible
    QTest::keyClick(tree, Qt::Key_Return);
  });
  ASSERT_TRUE(reviewed);
  for (int i = 0; i < kFiles; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fs.Exists(File(i) + ".lnk"), i == 0 || i == 2);
    EXPECT_EQ(fs.AttributesOf(File(i)).value_or(0) & kHiddenSystem, kHiddenSystem);
  }
  EXPECT_FALSE(fs.Exists("E:\\helper.vbe"));
}

// Escape leaves the stick exactly as it was.
TEST_F(ReviewScanTest, EscapeChangesNothing) {
  const std::vector<std::string> before = fs.Names("E:\\");
  ASSERT_TRUE(
      ScanWith([](ReviewDialog& review) { QTest::keyClick(review.Tree(), Qt::Key_Escape); }));
  EXPECT_EQ(fs.Names("E:\\"), before);
  for (int i = 0; i < kFiles; ++i) EXPECT_EQ(fs.AttributesOf(File(i)), 0x26u);
  EXPECT_EQ(fs.AttributesOf("E:\\helper.vbe"), 0x22u);
}

}  // namespace
}  // namespace dw::app::qt
