#include "app/qt/kept_items_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include <QHeaderView>
#include <QKeyEvent>
#include <QSystemTrayIcon>

#include "app/qt/desktop_window.h"
#include "app/qt/qt_app.h"
#include "fakes/fake_application_info.h"
#include "fakes/fake_drive_source.h"
#include "fakes/fake_random.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/memory_settings_store.h"
#include "fakes/recording_registry.h"
#include "fakes/recording_url_opener.h"
#include "fakes/scripted_kept_items.h"

namespace dw::app::qt {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Store = fakes::ScriptedKeptItems;

// Reads one row across the columns the list has now. The row must exist, since topLevelItem gives
// null past the end; tests assert the row count before calling this.
std::vector<std::string> Row(QTreeWidget& list, int row) {
  std::vector<std::string> texts;
  for (int c = 0; c < list.columnCount(); ++c) {
    texts.push_back(list.topLevelItem(row)->text(c).toStdString());
  }
  return texts;
}

// The window over a store holding a folder kept from a labelled stick and a file kept later
// from an unlabelled one (newest first, as the store lists them); the folder question is
// answered by the test.
class KeptItemsWindowTest : public ::testing::Test {
 protected:
  KeptItemsWindowTest() {
    // Store order is row order: row 0 holds id "2" and row 1 holds id "1". Tests rely on this when
    // they pair Select(1) with the id "1".
    store.items = {Store::Item("2", 1'800'000'000, "F:", "F:\\report.doc", 5000),
                   Store::Item("1", 1'700'000'000, "E:", "E:\\Recycler", 3 * 1024 * 1024, true)};
    store.items[1].label = "KINGSTON";
    store.items[1].location = "/media/ann/KINGSTON";
    // The lambda reads folderAnswer when it is called, so a test can change the answer between two
    // clicks. A nullopt stands for a cancelled folder question.
    window.SetFolderPrompt([this](QWidget*, const QString& caption) {
      prompts.push_back(caption.toStdString());
      return folderAnswer;
    });
    window.SetClock(clock);
    window.SetStore(&store);
  }
  void Select(int row) { window.list()->setCurrentItem(window.list()->topLevelItem(row)); }
  int Rows() { return window.list()->topLevelItemCount(); }

  Store store;
  fakes::FixedClock clock;                        // kept times in UTC
  QApplication& application = TestApplication();  // before any widget
  // Members are built in the order declared and destroyed in reverse. Placed above `application`,
  // this widget would be made with no QApplication, which Qt does not allow; placed above `store`,
  // it would outlive the store it points to.
  KeptItemsWindow window;
  std::optional<std::string> folderAnswer = "/home/ann/Rescued";
  std::vector<std::string> prompts;
  // AnswerNextBox keeps a reference to this vector and goes on looking until a box opens, so arm
  // no more answers than there are boxes to come.
  std::vector<SeenBox> seen;
};

TEST_F(KeptItemsWindowTest, ListsWhatIsKeptWithTheTotal) {
  store.items[0].kind = scan::KeptKind::kWormShortcut;
  window.Open();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Kept Items");
  QTreeWidget& list = *window.list();
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(list.headerItem()->text(0), "Kept");
  EXPECT_EQ(list.headerItem()->text(3), "Was");
  EXPECT_EQ(list.headerItem()->text(4), "Size");
  // One date form in local time, one size form with the exact count, as the terminal lists.
  EXPECT_THAT(Row(list, 0), ElementsAre("1/15/2027 8:00:00 AM", "F:", "F:\\report.doc",
                                        "A worm's shortcut", "4.9 KB (5000 bytes)"));
  EXPECT_THAT(Row(list, 1), ElementsAre("11/14/2023 10:13:20 PM", "KINGSTON (/media/ann/KINGSTON)",
                                        "/media/ann/KINGSTON/Recycler", "Removed by the rules",
                                        "3.0 MB (3145728 bytes)"));
  // Every column but the path is as wide as its widest text.
  for (const int column : {0, 1, 3, 4}) {
    for (int row = -1; row < Rows(); ++row) {
      const QString text =
          row < 0 ? list.headerItem()->text(column) : list.topLevelItem(row)->text(column);
      EXPECT_GE(list.header()->sectionSize(column), list.fontMetrics().horizontalAdvance(text))
          << text.toStdString();
    }
  }
  EXPECT_EQ(window.total()->text().toStdString(), "2 items kept, 3.0 MB in all.");
  // The first entry is selected, ready for the buttons.
  EXPECT_EQ(window.list()->selectedItems().value(0), window.list()->topLevelItem(0));
  EXPECT_TRUE(window.restoreButton()->isEnabled());
  EXPECT_TRUE(window.forgetButton()->isEnabled());
  Select(1);
  EXPECT_TRUE(window.restoreButton()->isEnabled());
  EXPECT_TRUE(window.forgetButton()->isEnabled());

  store.items.clear();
  window.Refresh();
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(window.total()->text(), "Nothing is kept.");
  EXPECT_FALSE(window.restoreButton()->isEnabled());
}

// Many entries chosen at once (Ctrl+A, Shift, Ctrl) are restored or forgotten together, after
// one question; the rows left stay chosen.
TEST_F(KeptItemsWindowTest, ManyChosenEntriesAreRestoredOrForgottenWithOneQuestion) {
  store.items.push_back(Store::Item("0", 1'600'000'000, "G:", "G:\\x.vbs", 10));
  store.items[0].kind = scan::KeptKind::kWormShortcut;
  window.Open();
  QTreeWidget& list = *window.list();
  list.setFocus();
  QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(list.selectedItems().size(), 3);

  // A restore of worm parts asks once for all of them, then says what went back.
  QTest::keyClick(&list, Qt::Key_Home);
  QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
  ASSERT_EQ(list.selectedItems().size(), 2);
  AnswerNextBox(QMessageBox::Yes, seen);
  AnswerNextBox(QMessageBox::No, seen);
  window.restoreButton()->click();
  ASSERT_EQ(store.restores.size(), 2u);
  EXPECT_EQ(store.restores[0].id, "2");
  EXPECT_EQ(store.restores[1].id, "1");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text,
            "1 of the 2 were removed as a worm's shortcuts or programs; restoring them lets the "
            "worm start again from their drive. Restore them anyway?");
  EXPECT_EQ(seen[0].defaultButton, "&No");
  EXPECT_EQ(seen[1].text.rfind("2 items were restored to their original places.\n\nForget the "
                               "kept copies of what was restored now?",
                               0),
            0u)
      << seen[1].text;
  EXPECT_THAT(store.forgets, IsEmpty());
  EXPECT_EQ(list.selectedItems().size(), 2) << "the chosen rows stay chosen";
  EXPECT_EQ(list.topLevelItem(1)->text(2).toStdString(), "/media/ann/KINGSTON/Recycler");

  // Forgetting all three: one question, then every copy goes.
  QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
  AnswerNextBox(QMessageBox::Yes, seen);
  window.forgetButton()->click();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].text,
            "Forget these 3 kept items?\n\nTheir kept copies are deleted for good and can no "
            "longer be restored.");
  EXPECT_THAT(store.forgets, ElementsAre("2", "1", "0"));
  EXPECT_EQ(Rows(), 0);
  QTest::keyClick(&list, Qt::Key_Home);  // no modifier left held for what follows
}

TEST_F(KeptItemsWindowTest, RestoresToTheOriginalPlaceAndOffersToForgetTheCopy) {
  window.Open();
  Select(1);
  const int listsBefore = store.lists;
  AnswerNextBox(QMessageBox::No, seen);
  window.restoreButton()->click();
  ASSERT_EQ(store.restores.size(), 1u);
  EXPECT_EQ(store.restores[0].id, "1");
  EXPECT_EQ(store.restores[0].folder, std::nullopt);
  EXPECT_THAT(prompts, IsEmpty());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text,
            "/media/ann/KINGSTON/Recycler was restored to its original place.\n\nForget the kept "
            "copy now? It is "
            "deleted for good and can no longer be restored.");
  EXPECT_EQ(seen[0].defaultButton, "&No");
  EXPECT_THAT(store.forgets, IsEmpty());
  EXPECT_GT(store.lists, listsBefore) << "the list is read again";
  EXPECT_EQ(window.list()->currentItem(), window.list()->topLevelItem(1)) << "selection kept";

  // A Yes forgets the copy that is no longer needed.
  AnswerNextBox(QMessageBox::Yes, seen);
  window.restoreButton()->click();
  EXPECT_THAT(store.forgets, ElementsAre("1"));
}

// A worm's own part goes back only after a Yes to a question whose default is No; anything
// else goes back without one.
TEST_F(KeptItemsWindowTest, RestoringAWormsPartAsksFirst) {
  store.items[0].kind = scan::KeptKind::kWormShortcut;
  window.Open();
  Select(0);
  AnswerNextBox(QMessageBox::No, seen);
  window.restoreButton()->click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text,
            "F:\\report.doc was removed as a worm's shortcut; restoring it lets the worm start "
            "again from this drive. Restore it anyway?");
  EXPECT_EQ(seen[0].defaultButton, "&No");
  EXPECT_THAT(store.restores, IsEmpty());

  // Same row, another kind: the question stays, but its wording goes from shortcut to program. The
  // change is made in the store, so the list is refreshed and the row chosen again.
  store.items[0].kind = scan::KeptKind::kWormPayload;
  window.Refresh();
  Select(0);
  AnswerNextBox(QMessageBox::No, seen);
  window.restoreButton()->click();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_THAT(seen[1].text,
              ::testing::HasSubstr("F:\\report.doc was removed as a worm's program;"));
  EXPECT_THAT(store.restores, IsEmpty());
}

// Opened again, the list shows its newest entry, whatever was chosen before it was closed.
TEST_F(KeptItemsWindowTest, AReopenedListShowsTheNewestEntry) {
  window.Open();
  Select(1);
  window.hide();
  // The new entry has a later time and goes in front, which moves the one chosen earlier from row
  // 1 to row 2. A selection carried over by row or by entry would fail the check below.
  store.items.insert(store.items.begin(), Store::Item("3", 1'900'000'000, "G:", "G:\\x.inf", 1));
  window.Open();
  EXPECT_EQ(window.list()->currentItem(), window.list()->topLevelItem(0));
  EXPECT_EQ(window.list()->currentItem()->text(2), "G:\\x.inf");
}

// A restore that cannot go back to its place says why, then asks for a folder in the home
// folder.
TEST_F(KeptItemsWindowTest, SaysWhichNameIsTakenOrWhichDriveIsAbsentBeforeAskingForAFolder) {
  const struct {
    keep::RestoreOutcome outcome;
    int row;
    std::string said;
  } cases[] = {
      {keep::RestoreOutcome::kNameTaken, 0,
       "F:\\report.doc cannot go back to its place: the name F:\\report.doc is taken there."},
      {keep::RestoreOutcome::kDriveAbsent, 1,
       "/media/ann/KINGSTON/Recycler cannot go back to its place: the drive KINGSTON "
       "(/media/ann/KINGSTON) is not present."},
  };
  for (const auto& c : cases) {
    store.originalPlace = c.outcome;
    store.restores.clear();
    prompts.clear();
    seen.clear();
    folderAnswer = "/home/ann/Rescued";
    window.Open();
    Select(c.row);
    AnswerNextBox(QMessageBox::Ok, seen);
    AnswerNextBox(QMessageBox::No, seen);
    window.restoreButton()->click();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, c.said + "\n\nChoose a folder to restore it into.");
    ASSERT_EQ(prompts.size(), 1u);
    ASSERT_EQ(store.restores.size(), 2u);
    EXPECT_EQ(store.restores[1].folder, "/home/ann/Rescued");
    EXPECT_EQ(seen[1].text.rfind(keep::KeptEntryText(store.items[static_cast<std::size_t>(c.row)]) +
                                     " was restored into /home/ann/Rescued.\n\n",
                                 0),
              0u);

    // Cancelling the folder question restores nothing and says nothing more.
    folderAnswer = std::nullopt;
    AnswerNextBox(QMessageBox::Ok, seen);
    window.restoreButton()->click();
    EXPECT_EQ(store.restores.size(), 3u) << "only the attempt at the original place";
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  EXPECT_THAT(prompts, ElementsAre("Choose a folder to restore /media/ann/KINGSTON/Recycler into",
                                   "Choose a folder to restore /media/ann/KINGSTON/Recycler into"));
}

// Names from a drive cannot break a line or forge one, in the list or in a message.
TEST_F(KeptItemsWindowTest, NamesAreShownEscaped) {
  // The name holds a line feed and U+202E, written as the bytes e2 80 ae, which makes the text
  // after it run right to left. Both must appear as visible escapes.
  store.items[0].drivePath = "F:\\a\nAttributes: none (0)\xe2\x80\xae.doc";
  store.items[0].restored = true;
  window.Open();
  EXPECT_EQ(window.list()->topLevelItem(0)->text(2).toStdString(),
            "F:\\a\\nAttributes: none (0)\\u202e.doc (restored)");
  Select(0);
  AnswerNextBox(QMessageBox::No, seen);
  window.forgetButton()->click();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text.rfind("Forget F:\\a\\nAttributes: none (0)\\u202e.doc?\n\n", 0), 0u);
}

// Opened from the tray over the main window: centred on it, with its icon; Escape closes it.
TEST_F(KeptItemsWindowTest, OpensCentredOnTheMainWindowAndEscapeClosesIt) {
  QWidget main;
  main.setWindowIcon(QIcon(":/icons/drivewarden-32.png"));
  main.setGeometry(200, 150, 600, 400);
  main.show();
  window.SetAnchor(&main);
  window.Open();
  // manhattanLength adds the horizontal and vertical distances, so the two centres may be 10
  // pixels apart in sum, which leaves room for rounding.
  EXPECT_LE((window.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(),
            10);
  EXPECT_EQ(window.windowIcon().cacheKey(), main.windowIcon().cacheKey());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(window.list(), &escape);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(KeptItemsWindowTest, ForgetsOnlyAfterAYes) {
  window.Open();
  Select(1);
  AnswerNextBox(QMessageBox::No, seen);
  window.forgetButton()->click();
  EXPECT_THAT(store.forgets, IsEmpty());
  EXPECT_EQ(Rows(), 2);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].title, "Kept Items");
  EXPECT_EQ(seen[0].text,
            "Forget /media/ann/KINGSTON/Recycler?\n\nThe kept copy is deleted for good and can no "
            "longer be "
            "restored.");
  EXPECT_EQ(seen[0].defaultButton, "&No") << "a hasty Enter keeps the entry";

  AnswerNextBox(QMessageBox::Yes, seen);
  window.forgetButton()->click();
  EXPECT_THAT(store.forgets, ElementsAre("1"));
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(window.list()->topLevelItem(0)->text(2), "F:\\report.doc");
  EXPECT_EQ(window.total()->text().toStdString(), "1 item kept, 4.9 KB in all.");
}

TEST_F(KeptItemsWindowTest, ShowsAFailureAsItsPlainMessage) {
  window.Open();
  Select(0);
  store.failure = "F:\\report.doc was not restored: its kept copy is damaged.";
  AnswerNextBox(QMessageBox::Ok, seen);
  window.restoreButton()->click();
  // Forgetting opens the question and then the failure, so Yes is armed before Ok. With the
  // restore's own box that makes three: seen[0] and seen[2] are failures, seen[1] is the question.
  AnswerNextBox(QMessageBox::Yes, seen);
  AnswerNextBox(QMessageBox::Ok, seen);
  window.forgetButton()->click();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].text, *store.failure);
  EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
  EXPECT_EQ(seen[2].text, *store.failure);
  EXPECT_EQ(Rows(), 2) << "nothing was forgotten";

  // A list that cannot be read must also clear the rows, so no stale entry stays on show.
  store.listFailure = "The store of kept items cannot be read: Permission denied";
  AnswerNextBox(QMessageBox::Ok, seen);
  window.Refresh();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].text, *store.listFailure);
  EXPECT_EQ(Rows(), 0);
}

// The real main window: its tray icon and its history list lead to the window.
class KeptItemsMenusTest : public ::testing::Test {
 protected:
  KeptItemsMenusTest() {
    TestApplication();
    fs.AddDrive("C:");
    fs.AddFolder("C:\\App");
    clock.step = 0.25;  // the balloon's wait moves on
    store.items = {Store::Item("1", 1'700'000'000, "E:", "E:\\autorun.inf", 40)};
    // The parts are given by position. The empty lambda is what runs when the program ends; the
    // Quit test passes one that records the call.
    window = std::make_unique<DesktopWindow>(DesktopParts{
        fs, clock, settings, drives, registry, app, random, urlOpener, "C:\\App",
        "C:\\App\\scan.log", "https://site.example/", [] {}, true, &store, std::nullopt});
    window->Start();
  }
  // Finds the first action whose text matches exactly, dots included, or gives null. The result
  // must be checked, or the entry known to be there, before trigger().
  static QAction* Entry(const QList<QAction*>& actions, const char* text) {
    for (QAction* a : actions) {
      if (a->text() == text) return a;
    }
    return nullptr;
  }

  fakes::MemoryFileSystem fs;
  fakes::FixedClock clock;
  fakes::MemorySettingsStore settings;
  fakes::FakeDriveSource drives;
  fakes::RecordingRegistry registry;
  fakes::FakeApplicationInfo app;
  fakes::FakeRandom random;
  fakes::RecordingUrlOpener urlOpener;
  Store store;
  // Declared last and so destroyed first, while the fakes it was given still exist.
  std::unique_ptr<DesktopWindow> window;
};

TEST_F(KeptItemsMenusTest, TheTrayMenuOpensKeptItemsAndShowsTheWindow) {
  QMenu* menu = window->Tray().Icon().contextMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> entries;
  for (QAction* a : menu->actions()) entries.push_back(a->text().toStdString());
  EXPECT_THAT(entries, ElementsAre("Show", "Kept Items...", "", "Quit"));

  KeptItemsWindow& kept = window->KeptItems().Window();
  EXPECT_FALSE(kept.isVisible());
  Entry(menu->actions(), "Kept Items...")->trigger();
  EXPECT_TRUE(kept.isVisible());
  EXPECT_EQ(kept.list()->topLevelItemCount(), 1);

  // "Show" brings the window back from the tray, as a left double-click does.
  window->WindowControl().SetState(platform::WindowState::kMinimized);
  ASSERT_FALSE(window->Window().isVisible());
  Entry(menu->actions(), "Show")->trigger();
  EXPECT_TRUE(window->Window().isVisible());
  EXPECT_EQ(window->WindowControl().State(), platform::WindowState::kNormal);
}

// Quit in the tray menu closes as the close box does: the icon leaves the tray, the program ends.
TEST_F(KeptItemsMenusTest, QuitInTheTrayMenuEndsTheProgram) {
  bool ended = false;
  // The callback for the program's end is handed over at construction, so this test needs a window
  // of its own. Without the reset, the new window would be built while the old one still used the
  // same fakes and store.
  window.reset();
  window = std::make_unique<DesktopWindow>(DesktopParts{
      fs, clock, settings, drives, registry, app, random, urlOpener, "C:\\App", "C:\\App\\scan.log",
      "https://site.example/", [&] { ended = true; }, true, &store, std::nullopt});
  window->Start();
  ASSERT_TRUE(window->Tray().Icon().isVisible());
  Entry(window->Tray().Icon().contextMenu()->actions(), "Quit")->trigger();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(window->Tray().Icon().isVisible());
}

TEST_F(KeptItemsMenusTest, TheHistoryListMenuOpensKeptItems) {
  QTreeView& history = *window->Window().listView1();
  EXPECT_EQ(history.contextMenuPolicy(), Qt::ActionsContextMenu);
  // With this policy Qt builds the context menu from the widget's own actions, so the entry is
  // found there without opening a menu.
  QAction* entry = Entry(history.actions(), "Kept Items...");
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  EXPECT_TRUE(window->KeptItems().Window().isVisible());
  EXPECT_EQ(window->KeptItems().Window().list()->topLevelItem(0)->text(2), "E:\\autorun.inf");
}

}  // namespace
}  // namespace dw::app::qt
