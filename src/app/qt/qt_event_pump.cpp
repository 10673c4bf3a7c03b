/*
 * Makes one pass over Qt's events, with a short bounded wait when the first attempt finds nothing
 * to do.
 */
#include "app/qt/qt_event_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

namespace dw::app::qt {

namespace {
constexpr int kIdleWaitMs = 10;
}  // namespace

void QtEventPump::ProcessPendingEvents() {
  QCoreApplication::sendPostedEvents();
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher == nullptr || dispatcher->processEvents(QEventLoop::AllEvents)) return;
  // The timer bounds the wait below: if no other event comes, its timeout wakes the dispatcher
  // after about 10 ms.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(kIdleWaitMs);
  dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace dw::app::qt
