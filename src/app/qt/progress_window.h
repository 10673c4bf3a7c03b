#pragma once

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <functional>

#include "platform/long_work.h"

namespace dw::app::qt {

// The modal window shown while long file work runs: what is done, to which entry, how far it
// is, and Cancel. Escape and the close box press Cancel; the window stays until the work ends.
class ProgressWindow : public QDialog {
 public:
  ProgressWindow(QWidget* owner, const QString& name, std::function<void()> onCancel);

  // Shows where the work stands now.
  void Update(const platform::SharedProgress& progress);

  QLabel* what() { return what_; }
  QLabel* name() { return name_; }
  QProgressBar* bar() { return bar_; }
  QLabel* count() { return count_; }
  QPushButton* cancelButton() { return cancel_; }

 protected:
  void reject() override;

 private:
  std::function<void()> onCancel_;
  QLabel* what_;
  QLabel* name_;
  QProgressBar* bar_;
  QLabel* count_;
  QPushButton* cancel_;
};

}  // namespace dw::app::qt
