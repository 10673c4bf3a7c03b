/*
 * Hands the address to the desktop and turns a refusal into a PlatformError that names the
 * address.
 */
#include "app/qt/desktop_url_opener.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/platform_error.h"

namespace dw::app::qt {

void DesktopUrlOpener::Open(const std::string& url) {
  if (!QDesktopServices::openUrl(QUrl(QString::fromStdString(url)))) {
    throw platform::PlatformError("No program could open " + url);
  }
}

}  // namespace dw::app::qt
