#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>

#include "app/qt/question_box.h"
#include "app/qt/review_dialog.h"
#include "app/qt/review_model.h"

#include <QPlainTextEdit>
#include <QTreeView>

namespace dw::app::qt {

// One QApplication for the whole test program, on Qt's offscreen platform unless a test run
// names another.
inline QApplication& TestApplication() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "qt_window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// What a person saw in a message box before pressing one of its buttons.
struct SeenBox {
  std::string title, text, details, defaultButton;
  std::string ownerTitle;  // the caption of the window the box belongs to, while it was open
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  std::vector<std::string> buttons;
};

// Answers the next modal message box or question with `button` once it is open, keeping what it
// showed.
inline void AnswerNextBox(QMessageBox::StandardButton button, std::vector<SeenBox>& seen) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, button, &seen] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* question = dynamic_cast<QuestionBox*>(modal)) {
      timer->stop();
      timer->deleteLater();
      SeenBox s;
      s.title = question->windowTitle().toStdString();
      s.text = question->Text().toStdString();
      s.details = question->Details().toStdString();
      s.defaultButton = question->DefaultButton()->text().toStdString();
      if (question->parentWidget() != nullptr) {
        s.ownerTitle = question->parentWidget()->window()->windowTitle().toStdString();
      }
      for (const auto which : {QDialogButtonBox::Yes, QDialogButtonBox::No}) {
        s.buttons.push_back(question->Button(which)->text().toStdString());
      }
      seen.push_back(s);
      question->Button(static_cast<QDialogButtonBox::StandardButton>(button))->click();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    timer->stop();
    timer->deleteLater();
    SeenBox s;
    s.title = box->windowTitle().toStdString();
    s.text = box->text().toStdString();
    s.details = box->detailedText().toStdString();
    s.icon = box->icon();
    if (box->defaultButton() != nullptr)
      s.defaultButton = box->defaultButton()->text().toStdString();
    for (QAbstractButton* b : box->buttons()) s.buttons.push_back(b->text().toStdString());
    seen.push_back(s);
    box->button(button)->click();
  });
  timer->start();
}

// How AnswerNextReview leaves a review.
enum class ReviewPress { kLeaveAll, kClean, kTickAllAndClean };

// Answers the next review once it is open, keeping what its first row showed as a box would:
// the review's title, the row's words, its evidence, and "ticked" or "unticked" as its default.
inline void AnswerNextReview(ReviewPress press, std::vector<SeenBox>& seen) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, press, &seen] {
    auto* review = dynamic_cast<ReviewDialog*>(QApplication::activeModalWidget());
    if (review == nullptr || !review->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    ReviewModel& model = *review->Model();
    const QModelIndex first = model.index(0, 0, model.index(0, 0));
    review->Tree()->setCurrentIndex(first);
    SeenBox s;
    s.title = review->windowTitle().toStdString();
    s.text = first.data(Qt::DisplayRole).toString().toStdString();
    s.details = review->DetailsView()->toPlainText().toStdString();
    s.defaultButton = first.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked
                          ? "ticked"
                          : "unticked";
    if (review->parentWidget() != nullptr) {
      s.ownerTitle = review->parentWidget()->window()->windowTitle().toStdString();
    }
    seen.push_back(s);
    if (press == ReviewPress::kLeaveAll) {
      review->LeaveAllButton()->click();
      return;
    }
    if (press == ReviewPress::kTickAllAndClean) {
      for (int g = 0; g < model.rowCount(); ++g) {
        model.setData(model.index(g, 0), Qt::Checked, Qt::CheckStateRole);
      }
    }
    review->CleanButton()->click();
  });
  timer->start();
}

// Runs Qt's events until `done` holds or two seconds have passed.
inline bool RunEventsUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 2000) QCoreApplication::processEvents();
  return done();
}

}  // namespace dw::app::qt
