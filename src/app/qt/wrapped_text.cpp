#include "app/qt/wrapped_text.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <memory>

namespace dw::app::qt {

namespace {
constexpr int kWidestColumns = 80;  // a longer text wraps rather than widen the box further
constexpr int kNarrowestColumns = 30;
}  // namespace

WrappedText::WrappedText(const QString& text, QWidget* parent) : QTextEdit(parent) {
  setReadOnly(true);
  setAcceptRichText(false);
  setPlainText(text);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setFocusPolicy(Qt::NoFocus);
  // Drawn on the box's own background, as a label is.
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
  document()->setDocumentMargin(0);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int WrappedText::HeightAt(int width) const {
  std::unique_ptr<QTextDocument> measure(document()->clone());
  measure->setTextWidth(std::max(1, width - 2 * frameWidth()));
  return static_cast<int>(std::ceil(measure->size().height())) + 2 * frameWidth();
}

int WrappedText::heightForWidth(int width) const {
  return HeightAt(width);
}

QSize WrappedText::sizeHint() const {
  const QFontMetrics metrics(font());
  std::unique_ptr<QTextDocument> measure(document()->clone());
  measure->setTextWidth(-1);  // unwrapped: as wide as its longest line
  const int ideal = static_cast<int>(std::ceil(measure->idealWidth())) + 2 * frameWidth();
  int widest = metrics.averageCharWidth() * kWidestColumns;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    widest = std::min(widest, screen->availableGeometry().width() * 3 / 4);
  }
  const int width = std::min(ideal, widest);
  return {width, HeightAt(width)};
}

QSize WrappedText::minimumSizeHint() const {
  // The height a width needs comes from heightForWidth; on its own, one line.
  const QFontMetrics metrics(font());
  const int width = metrics.averageCharWidth() * kNarrowestColumns;
  return {std::min(width, sizeHint().width()), metrics.lineSpacing() + 2 * frameWidth()};
}

void WrappedText::resizeEvent(QResizeEvent* event) {
  QTextEdit::resizeEvent(event);
  // A new width is a new height: let the box's layout ask again.
  setMinimumHeight(HeightAt(width()));
}

}  // namespace dw::app::qt
