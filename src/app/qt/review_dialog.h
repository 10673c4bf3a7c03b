#pragma once

#include <QDialog>
#include <QPointer>

#include "app/qt/main_window_control.h"
#include "platform/worm_review.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeView;

namespace dw::app::qt {

class ReviewModel;
class WrappedText;

// A drive's worm findings at once: a tree of groups and rows with tick boxes, the selected row's
// evidence in a pane below, and a line saying what the ticked rows will do. "Clean" is the
// default (Enter); "Leave all", Escape and the close box change nothing. Space ticks the current
// line. It fits the screen and can be resized.
class ReviewDialog : public QDialog {
 public:
  ReviewDialog(QWidget* parent, const platform::ReviewRequest& request);

  // What the dialog answered once closed: the ticks for "Clean", none for leaving all.
  platform::ReviewAnswer Answer() const;

  QTreeView* Tree() const { return tree_; }
  ReviewModel* Model() const { return model_; }
  QPlainTextEdit* DetailsView() const { return details_; }
  QLabel* OutcomeLine() const { return outcome_; }
  QPushButton* CleanButton() const { return clean_; }
  QPushButton* LeaveAllButton() const { return leaveAll_; }

 private:
  void ShowDetailsOf(const QModelIndex& current);
  void UpdateOutcome();
  void FitColumns();
  void FitScreen(QWidget* parent);

  const platform::ReviewRequest& request_;
  WrappedText* intro_ = nullptr;
  QTreeView* tree_ = nullptr;
  ReviewModel* model_ = nullptr;
  QPlainTextEdit* details_ = nullptr;
  QLabel* outcome_ = nullptr;
  QPushButton* clean_ = nullptr;
  QPushButton* leaveAll_ = nullptr;
};

// The review as the window shows it: a modal ReviewDialog over the main window.
class QtWormReview : public platform::WormReview {
 public:
  // `parent` centres the dialog over the main window; `title` names a review without a title.
  QtWormReview(QWidget* parent, const ApplicationTitle& title) : parent_(parent), title_(title) {}

  platform::ReviewAnswer Show(const platform::ReviewRequest& request) override;
  // Leaves the open review as "Leave all" does.
  void Close() override;

 private:
  QWidget* parent_;
  const ApplicationTitle& title_;
  QPointer<ReviewDialog> open_;  // the review waiting for its answer, if any
};

}  // namespace dw::app::qt
