/*
 * Reads a Qt style sheet from a file and puts it on the one window it was built with; LoadSkin
 * must succeed before ApplyWindow.
 */
#include "app/qt/style_sheet_skin.h"

#include <QFile>

#include "platform/platform_error.h"

namespace dw::app::qt {

void StyleSheetSkin::LoadSkin(const std::string& path, const std::string& /*iniName*/) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly))
    throw platform::PlatformError(file.errorString().toStdString());
  const QString text = QString::fromUtf8(file.readAll());
  // readAll returns what it got even on failure, so the error is checked separately. Until every
  // check has passed, the previously loaded sheet stays.
  if (file.error() != QFileDevice::NoError) {
    throw platform::PlatformError(file.errorString().toStdString());
  }
  if (text.trimmed().isEmpty()) throw platform::PlatformError("The skin file holds no style");
  styleSheet_ = text;
}

void StyleSheetSkin::ApplyWindow(std::uintptr_t windowHandle) {
  // The handle is the address of the QWidget itself, not a window system id.
  if (windowHandle != reinterpret_cast<std::uintptr_t>(&window_)) {
    throw platform::PlatformError("Invalid window handle");
  }
  if (styleSheet_.isEmpty()) throw platform::PlatformError("No skin has been loaded");
  window_.setStyleSheet(styleSheet_);
}

}  // namespace dw::app::qt
