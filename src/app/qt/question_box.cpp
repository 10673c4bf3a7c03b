#include "app/qt/question_box.h"

#include "app/qt/wrapped_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>

namespace dw::app::qt {

namespace {
const char* const kShowDetails = "Show &Details...";
const char* const kHideDetails = "Hide &Details...";
constexpr int kDetailsColumns = 72;   // wide enough for a path and an attribute line
constexpr int kQuestionColumns = 64;  // the usual question on one or two lines
}  // namespace

QuestionBox::QuestionBox(QWidget* parent, const QString& title, const QString& text,
                         const QString& details, QDialogButtonBox::StandardButton defaultButton)
    : QDialog(parent) {
  setWindowTitle(title);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);

  text_ = new WrappedText(text, this);
  layout->addWidget(text_);

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, this);
  if (!details.isEmpty()) {
    details_ = new QPlainTextEdit(this);
    details_->setReadOnly(true);
    details_->setPlainText(details);
    details_->setVisible(false);
    // Clicking into the details to copy a line must not take Enter away from the answer.
    details_->setFocusPolicy(Qt::ClickFocus);
    layout->addWidget(details_, 1);
    detailsButton_ =
        buttons_->addButton(QString::fromUtf8(kShowDetails), QDialogButtonBox::ActionRole);
    detailsButton_->setAutoDefault(false);
    connect(detailsButton_, &QPushButton::clicked, this, [this] { ToggleDetails(); });
  } else {
    layout->addStretch(1);
  }
  layout->addWidget(buttons_);
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

  default_ = Button(defaultButton);
  default_->setDefault(true);
  default_->setFocus();

  // Every question as wide as the last, so Yes stays under the pointer from one to the next; a
  // longer text wraps within that width. As tall as the text then needs.
  layout->activate();
  const QMargins margins = layout->contentsMargins();
  const int width =
      std::max(minimumSizeHint().width(), fontMetrics().averageCharWidth() * kQuestionColumns +
                                              margins.left() + margins.right());
  resize(width, HeightFor(width));
}

int QuestionBox::HeightFor(int width) const {
  return std::max(minimumSizeHint().height(), layout()->totalHeightForWidth(width));
}

bool QuestionBox::AskYes() {
  return exec() == QDialog::Accepted;
}

QString QuestionBox::Text() const {
  return text_->Text();
}

QString QuestionBox::Details() const {
  return details_ != nullptr ? details_->toPlainText() : QString();
}

QPushButton* QuestionBox::Button(QDialogButtonBox::StandardButton which) const {
  return buttons_->button(which);
}

void QuestionBox::ToggleDetails() {
  const bool show = !details_->isVisible();
  layout()->activate();
  const int withoutDetails = HeightFor(width());
  details_->setVisible(show);
  detailsButton_->setText(QString::fromUtf8(show ? kHideDetails : kShowDetails));
  if (show) {
    GrowToShowDetails(withoutDetails);
  } else {
    layout()->activate();
    resize(width(), HeightFor(width()));
  }
  // The click left the focus on the toggle; Enter is for the answer.
  default_->setFocus();
}

void QuestionBox::GrowToShowDetails(int withoutDetails) {
  const QFontMetrics metrics(details_->font());
  const int margins = 2 * details_->frameWidth() +
                      2 * static_cast<int>(details_->document()->documentMargin()) +
                      details_->contentsMargins().top() + details_->contentsMargins().bottom();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int textWidth =
      std::max(details_->viewport()->width(), metrics.averageCharWidth() * kDetailsColumns);

  // The details' height as they wrap at that width, measured on a copy laid out the same way.
  QTextDocument measure;
  measure.setDefaultFont(details_->font());
  measure.setDocumentMargin(details_->document()->documentMargin());
  measure.setPlainText(details_->toPlainText());
  measure.setTextWidth(textWidth);
  const int detailsHeight = static_cast<int>(measure.size().height()) + margins;

  const QRect screen =
      this->screen() != nullptr ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  // The window's frame is drawn outside its geometry; leave room for it.
  const int frame = std::max(0, frameGeometry().height() - geometry().height());
  const int height =
      std::min(withoutDetails + layout()->spacing() + detailsHeight, screen.height() - frame);
  const int width = std::min(
      std::max(this->width(), textWidth + margins + scrollBar + layout()->contentsMargins().left() +
                                  layout()->contentsMargins().right()),
      screen.width());
  resize(width, height);
  // Grown past the screen's edge, the box moves up and left to stay whole.
  QRect placed = frameGeometry();
  placed.moveTop(
      std::max(screen.top(), std::min(placed.top(), screen.bottom() + 1 - placed.height())));
  placed.moveLeft(
      std::max(screen.left(), std::min(placed.left(), screen.right() + 1 - placed.width())));
  move(placed.topLeft());
}

}  // namespace dw::app::qt
