/*
 * Asks the session bus whether a tray host is ready to show icons; the answer holds only for the
 * moment of the call.
 */
#include "app/qt/tray_kind.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QGuiApplication>

namespace dw::app::qt {

bool TrayIconServedOverDBus() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
  const QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  const QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                               QStringLiteral("/StatusNotifierWatcher"),
                               QStringLiteral("org.kde.StatusNotifierWatcher"), bus);
  // A watcher can run with no panel to display its items, so its presence alone is not enough. A
  // property that cannot be read converts to false.
  return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace dw::app::qt
