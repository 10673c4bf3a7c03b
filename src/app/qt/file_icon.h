#pragma once

#include <QIcon>
#include <QSize>
#include <QString>
#include <utility>
#include <vector>

namespace dw::app::qt {

// An icon made of image files, one a size, read the first time a picture of it is needed
// rather than when it is made: a window icon set before a window that never shows, or a tray
// icon on a desktop with no tray, costs no decoding and no memory for the pictures. Its sizes
// are known at once, from the list. Otherwise it answers as QIcon::addFile would have.
QIcon FileIcon(std::vector<std::pair<QString, QSize>> files);

}  // namespace dw::app::qt
