/*
 * Displays the progress of running work and passes on the user's wish to cancel it. The caller
 * pushes each new state in through Update; nothing here polls. Cancelling only notifies the
 * callback, and closing the window is left to the caller.
 */
#include "app/qt/progress_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "scan/texts/progress_text.h"

namespace dw::app::qt {

ProgressWindow::ProgressWindow(QWidget* owner, const QString& name, std::function<void()> onCancel)
    : QDialog(owner), onCancel_(std::move(onCancel)) {
  setWindowTitle(QApplication::applicationName());
  setWindowModality(Qt::ApplicationModal);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  what_ = new QLabel(this);
  what_->setTextFormat(Qt::PlainText);
  name_ = new QLabel(name, this);
  name_->setTextFormat(Qt::PlainText);
  name_->setWordWrap(true);
  QFont bold = name_->font();
  bold.setBold(true);
  name_->setFont(bold);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, 1000);
  bar_->setTextVisible(false);
  count_ = new QLabel(this);
  count_->setTextFormat(Qt::PlainText);
  cancel_ = new QPushButton(QApplication::translate("QDialogButtonBox", "Cancel"), this);
  // Goes through reject(), the same path Escape and the close box take.
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(count_, 1);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(what_);
  layout->addWidget(name_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  setMinimumWidth(420);
}

void ProgressWindow::Update(const platform::SharedProgress& progress) {
  what_->setText(QString::fromStdString(progress.What()));
  // Read once, so the bar and the count text agree on the total even if the work changes it
  // meanwhile.
  const std::uint64_t total = progress.Total();
  if (total == 0) {
    bar_->setRange(0, 0);  // moving to and fro: how much there is is not known
  } else {
    // Restores the scale after a spell with an unknown total; a value of 250 then fills a quarter.
    bar_->setRange(0, 1000);
    bar_->setValue(scan::ProgressPermille(progress.Done(), total));
  }
  count_->setText(QString::fromStdString(
      scan::ProgressCountText(progress.Done(), total, progress.CountUnit())));
}

void ProgressWindow::reject() {
  // The work decides when it can stop; the window goes when it has.
  if (!cancel_->isEnabled()) return;
  // The disabled button doubles as the "already asked" flag, so the callback runs at most once.
  // QDialog::reject is not called, which would hide the window.
  cancel_->setEnabled(false);
  cancel_->setText(tr("Cancelling..."));
  if (onCancel_) onCancel_();
}

}  // namespace dw::app::qt
