/*
 * Gets the picture and hot spot of a cursor file by patching its header in memory so that Qt's
 * icon reader takes it. ReadCursorFile checks the header, saves the hot spot before its bytes are
 * overwritten, then decodes; LoadCursorFile makes a QCursor of the result. A file that won't open
 * throws with Qt's message, bad content with a fixed one.
 */
#include "app/qt/cursor_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include "platform/platform_error.h"

namespace dw::app::qt {

namespace {

constexpr int kDirectorySize = 6;
constexpr int kEntrySize = 16;
constexpr quint16 kIconType = 1;
constexpr quint16 kCursorType = 2;

// Low byte first: 02 00 gives 2. Without the quint8 casts a byte from 0x80 up could turn negative
// and spoil the result.
quint16 U16(const QByteArray& bytes, int offset) {
  return static_cast<quint16>(static_cast<quint8>(bytes[offset]) |
                              (static_cast<quint8>(bytes[offset + 1]) << 8));
}

void PutU16(QByteArray& bytes, int offset, quint16 value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

[[noreturn]] void NotACursor() {
  throw platform::PlatformError("Invalid picture");
}

}  // namespace

CursorPicture ReadCursorFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly))
    throw platform::PlatformError(file.errorString().toStdString());
  QByteArray bytes = file.readAll();
  // The size test must come first, as U16 checks no bounds: 6 + 16 = 22 bytes cover the offsets
  // used below, up to 13.
  if (bytes.size() < kDirectorySize + kEntrySize || U16(bytes, 0) != 0 ||
      U16(bytes, 2) != kCursorType || U16(bytes, 4) == 0) {
    NotACursor();
  }
  // A cursor's entry holds the hot spot where an icon's holds planes and bit count; the image
  // data is the same, so the icon reader decodes it once the header says "icon".
  const QPoint hotSpot(U16(bytes, kDirectorySize + 4), U16(bytes, kDirectorySize + 6));
  PutU16(bytes, 2, kIconType);
  PutU16(bytes, kDirectorySize + 4, 1);
  PutU16(bytes, kDirectorySize + 6, 0);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  QImage image = reader.read();
  if (image.isNull()) NotACursor();
  return {image, hotSpot};
}

QCursor LoadCursorFile(const std::string& path) {
  const CursorPicture picture = ReadCursorFile(path);
  return QCursor(QPixmap::fromImage(picture.image), picture.hotSpot.x(), picture.hotSpot.y());
}

}  // namespace dw::app::qt
