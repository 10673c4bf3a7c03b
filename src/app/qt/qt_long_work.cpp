#include "app/qt/qt_long_work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace dw::app::qt {

namespace {

// Drops the user's input to every window but the progress window (and open menus, which must
// still close): nothing the user does meanwhile runs later.
class InputBlocker : public QObject {
 public:
  void Allow(QWidget* window) { allowed_ = window; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::Close:
        break;
      default:
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;  // the widget it goes to is asked next
    const QWidget* window = widget->window();
    if (window == allowed_ || (window->windowFlags() & Qt::Popup) == Qt::Popup) return false;
    // A window closed now would end the program under the work; ignored, it stays.
    if (event->type() == QEvent::Close) event->ignore();
    return true;
  }

 private:
  QPointer<QWidget> allowed_;
};

}  // namespace

void QtLongWork::Run(const std::string& what, const std::string& name,
                     const std::function<void(platform::WorkProgress&)>& work) {
  platform::SharedProgress progress(what);
  InputBlocker blocker;
  qApp->installEventFilter(&blocker);
  if (depth_++ == 0 && busyChanged_) busyChanged_(true);

  QEventLoop loop;
  std::exception_ptr failure;
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    try {
      work(progress);
    } catch (...) {
      failure = std::current_exception();
    }
    finished = true;
    // Delivered by the loop below, however soon the work ends.
    QMetaObject::invokeMethod(
        &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });

  QPointer<ProgressWindow> window;
  QElapsedTimer elapsed;
  elapsed.start();
  const auto update = [&] {
    if (finished) return;
    if (window == nullptr && elapsed.elapsed() >= showAfter_.count()) {
      QWidget* over =
          QApplication::activeWindow() != nullptr ? QApplication::activeWindow() : owner_.data();
      window = new ProgressWindow(over, QString::fromStdString(name),
                                  [&progress] { progress.Cancel(); });
      window->setAttribute(Qt::WA_DeleteOnClose, false);
      blocker.Allow(window);
      window->Update(progress);
      window->show();
      shown_ = window;
    }
    if (window != nullptr) window->Update(progress);
  };
  QTimer tick;
  tick.setInterval(100);
  QObject::connect(&tick, &QTimer::timeout, update);
  tick.start();
  if (showAfter_.count() == 0) update();  // tests show it at once
  loop.exec();
  worker.join();
  tick.stop();

  // What the user did while the work ran, still on its way, meets the blocker too.
  QCoreApplication::processEvents();
  delete window.data();
  shown_ = nullptr;
  qApp->removeEventFilter(&blocker);
  if (--depth_ == 0 && busyChanged_) busyChanged_(false);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace dw::app::qt
