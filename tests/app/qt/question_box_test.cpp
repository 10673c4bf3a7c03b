#include "app/qt/question_box.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <functional>
#include <string>
#include <vector>

#include "app/qt/history_list.h"
#include "app/qt/qt_app.h"
#include "app/qt/qt_dialogs.h"
#include "scan/failure_report.h"

namespace dw::app::qt {
namespace {

void Save(QWidget& widget, const std::string& name) {
  widget.grab().save(QString::fromStdString(std::string(DW_SCREENSHOT_DIR) + "/" + name));
}

// Runs `act` on the question once it is open, then lets it be answered.
void OnNextQuestion(std::function<void(QuestionBox&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* box = dynamic_cast<QuestionBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*box);
    // A check that failed midway leaves the box open: answer it so the test goes on.
    if (box->isVisible()) box->reject();
  });
  timer->start();
}

// Where the box's keyboard focus is: keys go there, as they would in the active window.
QWidget* FocusOf(QuestionBox& box) {
  return box.focusWidget() != nullptr ? box.focusWidget() : &box;
}

std::string LongDetails(int lines) {
  std::string details;
  for (int i = 1; i <= lines; ++i) {
    details +=
        "Line " + std::to_string(i) + ": /media/ann/KINGSTON/Recycler/S-1-5-21/desktop.ini\n";
  }
  return details;
}

class QuestionBoxTest : public ::testing::Test {
 protected:
  QuestionBoxTest() { TestApplication(); }
  ApplicationTitle title{"Corvantis Drive Warden"};
  QtDialogs dialogs{nullptr, title};
};

// How a person may leave the question, and what each way answers. Escape and the close box are
// a No, and Enter is the default answer also after the details were opened.
TEST_F(QuestionBoxTest, EveryWayOutOfAQuestionGivesTheRightAnswer) {
  struct Case {
    const char* name;
    bool noByDefault;
    std::function<void(QuestionBox&)> act;
    platform::Answer expected;
  };
  const auto key = [](Qt::Key k) {
    return [k](QuestionBox& box) { QTest::keyClick(FocusOf(box), k); };
  };
  const auto detailsThen = [](std::function<void(QuestionBox&)> then) {
    return [then](QuestionBox& box) {
      // Alt+D is the toggle's access key. (Without a window manager a test cannot make the
      // box the active window that access keys reach, so the toggle is clicked.)
      EXPECT_EQ(box.DetailsButton()->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
      box.DetailsButton()->click();
      EXPECT_TRUE(box.DetailsView()->isVisible());
      then(box);
    };
  };
  const Case cases[] = {
      {"Enter", false, key(Qt::Key_Return), platform::Answer::kYes},
      {"Escape", false, key(Qt::Key_Escape), platform::Answer::kNo},
      {"close box", false, [](QuestionBox& box) { box.close(); }, platform::Answer::kNo},
      {"details, then Enter", false, detailsThen(key(Qt::Key_Return)), platform::Answer::kYes},
      {"details clicked, then Enter", false,
       [](QuestionBox& box) {
         // Keyboard focus on the toggle, as a click leaves it.
         box.DetailsButton()->setFocus();
         QTest::keyClick(box.DetailsButton(), Qt::Key_Space);
         QTest::keyClick(FocusOf(box), Qt::Key_Return);
       },
       platform::Answer::kYes},
      {"details, then Escape", false, detailsThen(key(Qt::Key_Escape)), platform::Answer::kNo},
      {"No by default: Enter", true, key(Qt::Key_Return), platform::Answer::kNo},
      {"No by default: Escape", true, key(Qt::Key_Escape), platform::Answer::kNo},
      {"No by default: close box", true, [](QuestionBox& box) { box.close(); },
       platform::Answer::kNo},
      // Its drive went away: the question closes by itself, as No.
      {"closed for a pulled drive", false, [this](QuestionBox&) { dialogs.CloseQuestion(); },
       platform::Answer::kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnNextQuestion(c.act);
    const platform::Answer answer =
        c.noByDefault
            ? dialogs.AskNoByDefault("Remove", "Remove it anyway, for good?")
            : dialogs.Ask("RAV EVAVO REDOVER ", "Folder <Recycler> found", "Path: E:\\x\n");
    EXPECT_EQ(answer, c.expected);
  }
}

// Long details show whole once opened: no scrolling inside the box, which stays on the screen
// and can still be made larger by hand.
TEST_F(QuestionBoxTest, OpenedDetailsShowWholeAndTheBoxCanBeResized) {
  for (const int lines : {40, 3000}) {
    SCOPED_TRACE(lines);
    bool checked = false;
    OnNextQuestion([&](QuestionBox& box) {
      EXPECT_EQ(box.DetailsButton()->text(), "Show &Details...");
      box.DetailsButton()->click();
      QApplication::processEvents();
      EXPECT_EQ(box.DetailsButton()->text(), "Hide &Details...");
      const QRect screen = box.screen()->availableGeometry();
      EXPECT_LE(box.frameGeometry().height(), screen.height());
      EXPECT_TRUE(screen.contains(box.geometry())) << "the grown box stays on the screen";
      QScrollBar* bar = box.DetailsView()->verticalScrollBar();
      if (lines == 40) {
        EXPECT_EQ(bar->maximum(), 0) << "all forty lines are visible without scrolling";
        EXPECT_EQ(box.DetailsView()->horizontalScrollBar()->maximum(), 0);
        Save(box, "question_details.png");
      } else {
        EXPECT_GT(bar->maximum(), 0) << "what the screen cannot hold scrolls";
      }
      EXPECT_TRUE(box.isSizeGripEnabled());
      const QSize before = box.size();
      box.resize(before + QSize(80, 0));
      EXPECT_EQ(box.width(), before.width() + 80) << "the box can be resized";
      box.DetailsButton()->click();  // folded again, the box shrinks back
      QApplication::processEvents();
      EXPECT_LT(box.height(), before.height());
      checked = true;
      box.Button(QDialogButtonBox::No)->click();
    });
    dialogs.Ask("RAV EVAVO REDOVER ", "Folder <Recycler> found with high risk, delete it  ?",
                LongDetails(lines));
    EXPECT_TRUE(checked);
  }
}

// A stick can name a file with 255 letters and no space: the question still fits on the
// screen, its buttons within reach, and the path shows whole.
TEST_F(QuestionBoxTest, AQuestionAboutAVeryLongNameFitsOnTheScreen) {
  const std::string path = "/media/ann/KINGSTON/" + std::string(255, 'W') + ".exe";
  const std::string text = "Malicious file " + path + " found delete it  ?";
  bool checked = false;
  OnNextQuestion([&](QuestionBox& box) {
    QApplication::processEvents();
    const QRect screen = box.screen()->availableGeometry();
    EXPECT_LE(box.frameGeometry().width(), screen.width());
    EXPECT_TRUE(screen.contains(box.geometry()));
    QPushButton* yes = box.Button(QDialogButtonBox::Yes);
    EXPECT_TRUE(screen.contains(QRect(yes->mapToGlobal(QPoint(0, 0)), yes->size())));
    EXPECT_EQ(box.Text().toStdString(), text);
    Save(box, "question_long_name.png");
    checked = true;
    box.Button(QDialogButtonBox::No)->click();
  });
  dialogs.Ask("", text, "");
  EXPECT_TRUE(checked);
}

// The failure report breaks its lines with CR LF and CR CR, as the window it was designed for
// shows them; a Qt label breaks only at LF.
// Questions one after another, as a scan asks them, are all as wide: Yes does not move.
TEST_F(QuestionBoxTest, EveryQuestionIsAsWideAsTheLast) {
  const std::string texts[] = {
      "Autorun Worm <Autorun.Inf> found with high risk, delete it  ?",
      "Malicious file /media/ann/S/a.exe found delete it  ?",
      "Malicious file /media/ann/STICK16/" + std::string(150, 'x') + ".exe found delete it  ?",
  };
  std::vector<int> widths;
  for (const std::string& text : texts) {
    OnNextQuestion([&](QuestionBox& box) { widths.push_back(box.width()); });
    dialogs.Ask("RAV EVAVO REDOVER ", text, "Path: /media/ann/S/x");
  }
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_EQ(widths[1], widths[0]);
  EXPECT_EQ(widths[2], widths[0]);
}

TEST_F(QuestionBoxTest, FailureReportShowsItsLineBreaks) {
  std::string shown;
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [&shown, timer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    shown = box->text().toStdString();
    Save(*box, "failure_report.png");
    box->button(QMessageBox::Ok)->click();
  });
  timer->start();
  dialogs.ShowFailureReport(scan::FailureReportText("Access is denied.", "StartScanning", 232));
  const std::string expected =
      "Access is denied.\nin Halvorine2021/08/31.Form1.StartScanning at line "
      "232\n\nPlease email screenshot of this message to ";
  EXPECT_EQ(shown.substr(0, expected.size()), expected);
  EXPECT_EQ(shown.find('\r'), std::string::npos);
}

// After a scan the newest line, which tells its outcome, is in view however long the history,
// and a line the column cuts shows whole in a tooltip.
TEST(HistoryListViewTest, NewestLineIsInViewAndSelectedAndACutLineShowsWholeInATooltip) {
  TestApplication();
  QTreeView view;
  view.resize(260, 120);
  QtHistoryList list(view, 96);
  list.AddColumn("Scan History");
  list.SetFirstColumnWidth(2400);  // 160 pixels
  std::vector<std::string> lines;
  for (int i = 0; i < 60; ++i) lines.push_back("old " + std::to_string(i));
  std::vector<std::string_view> views(lines.begin(), lines.end());
  list.AddItems(views);
  view.show();
  QApplication::processEvents();
  EXPECT_FALSE(view.selectionModel()->hasSelection()) << "a loaded history selects nothing";
  const std::string newest =
      "USB was scanned on 8/31/2021 3:05:09 PM and viruses were found and removed.";
  list.AddItem(newest);
  QApplication::processEvents();
  const QModelIndex last = list.Model().index(60, 0);
  ASSERT_TRUE(last.isValid());
  EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(last))) << "newest line in view";
  EXPECT_EQ(view.selectionModel()->selectedRows(), QModelIndexList{last}) << "and selected";

  const auto tipAt = [&](const QModelIndex& index) {
    QToolTip::hideText();
    const QPoint at = view.visualRect(index).center();
    QHelpEvent help(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  EXPECT_EQ(tipAt(list.Model().index(59, 0)), "") << "a line that fits needs no tooltip";
  EXPECT_EQ(tipAt(last), newest);

  // A column set narrower than the list still fills it: no line is cut beside empty room.
  list.SetFirstColumnWidth(1200);  // 80 pixels
  QApplication::processEvents();
  EXPECT_GE(view.header()->sectionSize(0), view.viewport()->width());
}

}  // namespace
}  // namespace dw::app::qt
