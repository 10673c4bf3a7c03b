#pragma once

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <string>

namespace dw::app::qt {

// A cursor file's first image and its hot spot.
struct CursorPicture {
  QImage image;
  QPoint hotSpot;
};

// Reads a Windows cursor file (.cur). Throws PlatformError when the file cannot be read or is
// not a cursor.
CursorPicture ReadCursorFile(const std::string& path);
QCursor LoadCursorFile(const std::string& path);

}  // namespace dw::app::qt
