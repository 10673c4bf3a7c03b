#include "app/qt/review_dialog.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <string>

#include "app/qt/qt_app.h"
#include "app/qt/review_model.h"
#include "fakes/review_requests.h"

namespace dw::app::qt {
namespace {

using platform::ReviewChoice;

void Save(QWidget& widget, const std::string& name) {
  widget.grab().save(QString::fromStdString(std::string(DW_SCREENSHOT_DIR) + "/" + name));
}

// Shows the review as the window does and runs `act` on it once it is open.
platform::ReviewAnswer Review(const platform::ReviewRequest& request,
                              std::function<void(ReviewDialog&)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    auto* dialog = dynamic_cast<ReviewDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(*dialog);
    // A check that failed midway leaves the dialog open: leave it so the test goes on.
    if (dialog->isVisible()) dialog->reject();
  });
  timer->start();
  ApplicationTitle title{"Corvantis Drive Warden"};
  QtWormReview review(nullptr, title);
  return review.Show(request);
}

void Key(ReviewDialog& dialog, Qt::Key key) {
  QTest::keyClick(dialog.Tree(), key);
}

class ReviewDialogTest : public ::testing::Test {
 protected:
  ReviewDialogTest() { TestApplication(); }
};

// Rows and a whole group left out with the keyboard alone: the answer holds exactly the ticks
// left, and the line under the list followed every change.
TEST_F(ReviewDialogTest, CleanAnswersExactlyTheRowsLeftTicked) {
  const platform::ReviewRequest request = fakes::ShortcutWormReview(5);
  std::string outcomeAtStart, outcomeAfter;
  Qt::CheckState shortcutsState = Qt::Checked;
  const platform::ReviewAnswer answer = Review(request, [&](ReviewDialog& dialog) {
    outcomeAtStart = dialog.OutcomeLine()->text().toStdString();
    // The first shortcut is current: leave it and the third one out.
    Key(dialog, Qt::Key_Space);
    Key(dialog, Qt::Key_Down);
    Key(dialog, Qt::Key_Down);
    Key(dialog, Qt::Key_Space);
    shortcutsState = dialog.Model()
                         ->data(dialog.Model()->GroupIndex(0), Qt::CheckStateRole)
                         .value<Qt::CheckState>();
    // The whole group of hidden files, by its own box.
    dialog.Tree()->setCurrentIndex(dialog.Model()->GroupIndex(2));
    Key(dialog, Qt::Key_Space);
    outcomeAfter = dialog.OutcomeLine()->text().toStdString();
    Key(dialog, Qt::Key_Return);
  });
  EXPECT_EQ(outcomeAtStart,
            "6 items will be deleted (a copy of each is kept), 5 made visible, 1 renamed");
  EXPECT_EQ(shortcutsState, Qt::PartiallyChecked);
  EXPECT_EQ(outcomeAfter, "4 items will be deleted (a copy of each is kept), 1 renamed");
  ASSERT_EQ(answer.choice, ReviewChoice::kClean);
  const std::vector<std::vector<bool>> expected{
      {false, true, false, true, true}, {true}, {false, false, false, false, false}, {true}};
  EXPECT_EQ(answer.ticked, expected);
}

// Rows that start unticked show so, with their group partly ticked, and Clean as the dialog
// opened answers their ticks as they started; Space ticks one as it does any row.
TEST_F(ReviewDialogTest, RowsStartWithTheirOwnTicks) {
  platform::ReviewRequest request = fakes::ShortcutWormReview(3);
  request.groups[0].rows[0].ticked = false;
  request.groups[0].rows[2].ticked = false;
  request.groups[1].rows[0].ticked = false;
  std::vector<Qt::CheckState> states;
  std::string outcome;
  const platform::ReviewAnswer answer = Review(request, [&](ReviewDialog& dialog) {
    ReviewModel& model = *dialog.Model();
    for (const QModelIndex& index :
         {model.GroupIndex(0), model.RowIndex(0, 0), model.RowIndex(0, 1), model.GroupIndex(1),
          model.GroupIndex(2)}) {
      states.push_back(model.data(index, Qt::CheckStateRole).value<Qt::CheckState>());
    }
    outcome = dialog.OutcomeLine()->text().toStdString();
    Key(dialog, Qt::Key_Space);  // the first row, current, is ticked now
    Key(dialog, Qt::Key_Return);
  });
  EXPECT_EQ(states, (std::vector<Qt::CheckState>{Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked,
                                                 Qt::Unchecked, Qt::Checked}));
  EXPECT_EQ(outcome, "1 item will be deleted (a copy of each is kept), 3 made visible, 1 renamed");
  ASSERT_EQ(answer.choice, ReviewChoice::kClean);
  const std::vector<std::vector<bool>> expected{
      {true, true, false}, {false}, {true, true, true}, {true}};
  EXPECT_EQ(answer.ticked, expected);
}

// Every way out of the review, and what each answers.
TEST_F(ReviewDialogTest, EveryWayOutGivesTheRightAnswer) {
  struct Case {
    const char* name;
    std::function<void(ReviewDialog&)> act;
    ReviewChoice expected;
  };
  const std::vector<Case> cases{
      {"Enter", [](ReviewDialog& d) { Key(d, Qt::Key_Enter); }, ReviewChoice::kClean},
      {"Return", [](ReviewDialog& d) { Key(d, Qt::Key_Return); }, ReviewChoice::kClean},
      {"Clean", [](ReviewDialog& d) { d.CleanButton()->click(); }, ReviewChoice::kClean},
      {"Escape", [](ReviewDialog& d) { Key(d, Qt::Key_Escape); }, ReviewChoice::kLeaveAll},
      {"Leave all", [](ReviewDialog& d) { d.LeaveAllButton()->click(); }, ReviewChoice::kLeaveAll},
      {"close box", [](ReviewDialog& d) { d.close(); }, ReviewChoice::kLeaveAll},
      // Unticking first changes nothing about leaving.
      {"untick, Escape",
       [](ReviewDialog& d) {
         Key(d, Qt::Key_Space);
         Key(d, Qt::Key_Escape);
       },
       ReviewChoice::kLeaveAll},
  };
  const platform::ReviewRequest request = fakes::ShortcutWormReview(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::ReviewAnswer answer = Review(request, c.act);
    EXPECT_EQ(answer.choice, c.expected);
    if (c.expected == ReviewChoice::kClean) {
      EXPECT_EQ(answer.ticked, platform::AllTicked(request));
    }
  }
}

// Closed by the program, as when its drive goes away, the review leaves all, also with rows
// unticked.
TEST_F(ReviewDialogTest, ClosedByTheProgramItLeavesAll) {
  ApplicationTitle title{"Corvantis Drive Warden"};
  QtWormReview review(nullptr, title);
  review.Close();  // none open: nothing happens
  QTimer::singleShot(50, [&] {
    auto* dialog = dynamic_cast<ReviewDialog*>(QApplication::activeModalWidget());
    if (dialog != nullptr) Key(*dialog, Qt::Key_Space);
    review.Close();
  });
  // Never hangs: cleaned by hand when Close did not close it, which the answer shows. The timer
  // ends with the test.
  QObject test;
  QTimer::singleShot(3000, &test, [] {
    if (auto* dialog = dynamic_cast<ReviewDialog*>(QApplication::activeModalWidget())) {
      dialog->accept();
    }
  });
  EXPECT_EQ(review.Show(fakes::ShortcutWormReview(3)).choice, ReviewChoice::kLeaveAll);
}

// Space ticks and clears a row and a group; a partly ticked group's box ticks all of it; the
// mouse on a row's box does the same as Space.
TEST_F(ReviewDialogTest, SpaceAndTheMouseTickAndClear) {
  const platform::ReviewRequest request = fakes::ShortcutWormReview(3);
  ReviewDialog dialog(nullptr, request);
  dialog.show();
  ReviewModel& model = *dialog.Model();
  const auto state = [&](const QModelIndex& index) {
    return model.data(index, Qt::CheckStateRole).value<Qt::CheckState>();
  };
  const QModelIndex row = model.RowIndex(0, 0);
  const QModelIndex group = model.GroupIndex(0);
  Key(dialog, Qt::Key_Space);
  EXPECT_EQ(state(row), Qt::Unchecked);
  EXPECT_EQ(state(group), Qt::PartiallyChecked);
  Key(dialog, Qt::Key_Space);
  EXPECT_EQ(state(row), Qt::Checked);
  EXPECT_EQ(state(group), Qt::Checked);

  // A partly ticked group ticks all its rows again.
  model.setData(model.RowIndex(0, 1), Qt::Unchecked, Qt::CheckStateRole);
  dialog.Tree()->setCurrentIndex(group);
  Key(dialog, Qt::Key_Space);
  EXPECT_EQ(model.Ticks().All()[0], std::vector<bool>(3, true));
  Key(dialog, Qt::Key_Space);
  EXPECT_EQ(model.Ticks().All()[0], std::vector<bool>(3, false));
  EXPECT_EQ(state(group), Qt::Unchecked);

  // A click on the third row's tick box.
  QTreeView& tree = *dialog.Tree();
  const QModelIndex third = model.RowIndex(0, 2);
  tree.scrollTo(third);
  const QRect line = tree.visualRect(third);
  const int indent = tree.indentation();
  // The tick box sits at the start of the name cell, after the indent.
  QStyleOptionViewItem option;
  option.initFrom(&tree);
  option.rect = line;
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect box =
      tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
  (void)indent;
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
  EXPECT_EQ(state(third), Qt::Checked);
  EXPECT_EQ(state(group), Qt::PartiallyChecked);

  // A click on a row's size, then Space: the row is ticked, as from its name.
  const QModelIndex second = model.RowIndex(0, 1);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                    tree.visualRect(model.RowIndex(0, 1, ReviewModel::kSize)).center());
  EXPECT_EQ(tree.currentIndex(), second);
  Key(dialog, Qt::Key_Space);
  EXPECT_EQ(state(second), Qt::Checked);
}

// A heading's click lists every group's rows by that column; the ticks stay with their rows.
TEST_F(ReviewDialogTest, AHeadingsClickSortsTheRowsAndTheTicksFollowThem) {
  platform::ReviewRequest request = fakes::ShortcutWormReview(3);
  request.groups[0].rows[1].size = "2 MB";  // rows 0, 1, 2: 1 KB, 2 MB, 3 KB
  ReviewDialog dialog(nullptr, request);
  dialog.show();
  ReviewModel& model = *dialog.Model();
  QTreeView& tree = *dialog.Tree();
  const QModelIndex group = model.GroupIndex(0);
  const auto listed = [&](int position) {
    return model.data(model.index(position, 0, group), Qt::DisplayRole).toString().toStdString();
  };
  EXPECT_EQ(listed(0), "Thesis & notes 0.lnk");
  const auto clickHeading = [&](int column) {
    QHeaderView& header = *tree.header();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(column) + 5, header.height() / 2));
  };
  clickHeading(ReviewModel::kSize);
  EXPECT_EQ(listed(0), "Thesis & notes 0.lnk");
  EXPECT_EQ(listed(1), "Thesis & notes 2.lnk");
  EXPECT_EQ(listed(2), "Thesis & notes 1.lnk");
  clickHeading(ReviewModel::kSize);
  EXPECT_EQ(listed(0), "Thesis & notes 1.lnk");
  // The line listed first is the 2 MB row: clearing it clears that row of the request.
  model.setData(model.index(0, 0, group), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(model.Ticks().All()[0], (std::vector<bool>{true, false, true}));
  tree.setCurrentIndex(model.index(0, 0, group));
  EXPECT_EQ(dialog.DetailsView()->toPlainText().toStdString() + "\n",
            request.groups[0].rows[1].details);
  clickHeading(ReviewModel::kName);
  EXPECT_EQ(listed(0), "Thesis & notes 0.lnk");
  EXPECT_EQ(model.data(model.RowIndex(0, 1), Qt::CheckStateRole).value<Qt::CheckState>(),
            Qt::Unchecked);
}

// The selected row's evidence shows in its own pane, and every text from the drive shows as it
// is given: an ampersand is no access key, a backslash escape stays as written.
TEST_F(ReviewDialogTest, TheSelectedRowsEvidenceAndNamesShowLiterally) {
  const platform::ReviewRequest request = fakes::ShortcutWormReview(2);
  ReviewDialog dialog(nullptr, request);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle().toStdString(), request.title);
  EXPECT_EQ(dialog.DetailsView()->toPlainText().toStdString() + "\n",
            request.groups[0].rows[0].details);
  Key(dialog, Qt::Key_Down);
  EXPECT_EQ(dialog.DetailsView()->toPlainText().toStdString() + "\n",
            request.groups[0].rows[1].details);
  EXPECT_TRUE(dialog.DetailsView()->isReadOnly());

  const ReviewModel& model = *dialog.Model();
  EXPECT_EQ(model.data(model.RowIndex(0, 1), Qt::DisplayRole).toString().toStdString(),
            "Thesis & notes 1.lnk");
  EXPECT_EQ(model.data(model.RowIndex(1, 0), Qt::DisplayRole).toString().toStdString(),
            "_\\x0.lnk");
  EXPECT_EQ(model.data(model.RowIndex(3, 0, ReviewModel::kNewName), Qt::DisplayRole)
                .toString()
                .toStdString(),
            "Folder 1");
  EXPECT_EQ(model.data(model.RowIndex(0, 0, ReviewModel::kSize), Qt::DisplayRole)
                .toString()
                .toStdString(),
            "1 KB");
  // A group's own line has no evidence of its own.
  dialog.Tree()->setCurrentIndex(model.GroupIndex(2));
  EXPECT_TRUE(dialog.DetailsView()->toPlainText().isEmpty());
  dialog.Tree()->setCurrentIndex(model.RowIndex(0, 0));
  Save(dialog, "review_dialog.png");
}

// A stick with thousands of findings opens, fits the available screen whole, and can be
// resized; its first rows are drawn.
TEST_F(ReviewDialogTest, FiveThousandRowsOpenOnTheScreen) {
  platform::ReviewRequest request = fakes::ShortcutWormReview(2500);
  request.groups[0].rows[7].name = std::string(400, 'W') + ".lnk";
  ReviewDialog dialog(nullptr, request);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QRect available = dialog.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(dialog.frameGeometry()))
      << "on a screen of " << available.width() << "x" << available.height();
  EXPECT_EQ(dialog.Model()->rowCount(dialog.Model()->GroupIndex(0)), 2500);
  EXPECT_TRUE(dialog.Tree()->isExpanded(dialog.Model()->GroupIndex(2)));
  EXPECT_TRUE(dialog.CleanButton()->isVisible());
  Save(dialog, "review_dialog_5000.png");
  dialog.resize(dialog.width() - 100, dialog.height() - 100);
  EXPECT_TRUE(dialog.isSizeGripEnabled());
}

}  // namespace
}  // namespace dw::app::qt
