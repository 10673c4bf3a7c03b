#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>

#include "app/qt/progress_window.h"
#include "platform/long_work.h"

namespace dw::app::qt {

// Runs file work on a thread of its own while the window's thread runs Qt's events: the windows
// keep painting, and every click and key meant for them is dropped until the work ends (a
// disabled control would drop it too; none is replayed afterwards). After `showAfter` the
// progress window appears, modal, over the active window.
class QtLongWork : public platform::LongWork {
 public:
  explicit QtLongWork(std::chrono::milliseconds showAfter = std::chrono::milliseconds(500))
      : showAfter_(showAfter) {}

  void Run(const std::string& what, const std::string& name,
           const std::function<void(platform::WorkProgress&)>& work) override;

  // Told true when the first work begins and false when the last has ended: the main window
  // greys its commands meanwhile.
  void OnBusyChanged(std::function<void(bool busy)> changed) { busyChanged_ = std::move(changed); }
  // The window progress is shown over when no window of the program is active.
  void SetOwner(QWidget* owner) { owner_ = owner; }
  void SetShowAfter(std::chrono::milliseconds showAfter) { showAfter_ = showAfter; }
  // The progress window of the work running now, once shown; for tests.
  ProgressWindow* Shown() const { return shown_; }

 private:
  std::chrono::milliseconds showAfter_;
  std::function<void(bool)> busyChanged_;
  QPointer<QWidget> owner_;
  QPointer<ProgressWindow> shown_;
  int depth_ = 0;
};

}  // namespace dw::app::qt
