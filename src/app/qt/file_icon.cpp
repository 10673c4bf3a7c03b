#include "app/qt/file_icon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <optional>

namespace dw::app::qt {

namespace {

// Hands every question that needs the pictures to an ordinary icon made of the files on first
// use. Sizes here are in device pixels, as Qt asks an engine, so the inner icon is asked at a
// ratio of 1.
class FileIconEngine : public QIconEngine {
 public:
  explicit FileIconEngine(std::vector<std::pair<QString, QSize>> files)
      : files_(std::move(files)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal ratio =
        device != nullptr ? device->devicePixelRatio() : qGuiApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Decoded().pixmap(size, 1.0, mode, state);
  }

  // The size of the picture pixmap() gives, which an ordinary icon also answers.
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return pixmap(size, mode, state).size();
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    // The files are all of the normal picture.
    if (mode != QIcon::Normal || state != QIcon::Off) return {};
    QList<QSize> sizes;
    for (const auto& file : files_) sizes.append(file.second);
    return sizes;
  }

  bool isNull() override { return files_.empty(); }
  QString key() const override { return QStringLiteral("FileIconEngine"); }
  QIconEngine* clone() const override { return new FileIconEngine(*this); }

 private:
  const QIcon& Decoded() {
    if (!decoded_) {
      decoded_.emplace();
      for (const auto& [name, size] : files_) decoded_->addFile(name, size);
    }
    return *decoded_;
  }

  std::vector<std::pair<QString, QSize>> files_;
  std::optional<QIcon> decoded_;
};

}  // namespace

QIcon FileIcon(std::vector<std::pair<QString, QSize>> files) {
  return QIcon(new FileIconEngine(std::move(files)));
}

}  // namespace dw::app::qt
