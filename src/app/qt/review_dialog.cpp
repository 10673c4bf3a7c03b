#include "app/qt/review_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app/qt/review_model.h"
#include "app/qt/wrapped_text.h"

namespace dw::app::qt {

namespace {
constexpr int kNameColumnsMost = 60;  // a longer name is cut in the list; the details show it
constexpr int kDetailsLines = 6;
constexpr int kListLines = 16;
}  // namespace

ReviewDialog::ReviewDialog(QWidget* parent, const platform::ReviewRequest& request)
    : QDialog(parent), request_(request) {
  setWindowTitle(QString::fromStdString(request.title));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);

  if (!request.intro.empty()) {
    intro_ = new WrappedText(QString::fromStdString(request.intro), this);
    layout->addWidget(intro_);
  }

  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->setChildrenCollapsible(false);
  model_ = new ReviewModel(request_, this);
  tree_ = new QTreeView(splitter);
  // Every line is one text high: the view then lays out thousands of rows without measuring
  // each.
  tree_->setUniformRowHeights(true);
  tree_->setAllColumnsShowFocus(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setTextElideMode(Qt::ElideMiddle);
  tree_->setModel(model_);
  tree_->expandAll();
  tree_->header()->setStretchLastSection(true);
  tree_->header()->setSectionsMovable(false);
  // The rows come in the order of their names; a heading's click lists them by its column.
  tree_->header()->setSortIndicator(ReviewModel::kName, Qt::AscendingOrder);
  tree_->setSortingEnabled(true);

  details_ = new QPlainTextEdit(splitter);
  details_->setReadOnly(true);
  details_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  details_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Clicking into the evidence to copy a line must not take the keys away from the list.
  details_->setFocusPolicy(Qt::ClickFocus);
  splitter->addWidget(tree_);
  splitter->addWidget(details_);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  layout->addWidget(splitter, 1);

  outcome_ = new QLabel(this);
  outcome_->setTextFormat(Qt::PlainText);
  outcome_->setWordWrap(true);
  layout->addWidget(outcome_);

  auto* buttons = new QDialogButtonBox(this);
  clean_ = buttons->addButton(QStringLiteral("Clean"), QDialogButtonBox::AcceptRole);
  leaveAll_ = buttons->addButton(QStringLiteral("Leave all"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  clean_->setDefault(true);

  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            // A click on a size or a new name makes its line current by the tick box's cell,
            // so that Space still ticks it.
            if (current.isValid() && current.column() != ReviewModel::kName) {
              tree_->selectionModel()->setCurrentIndex(current.siblingAtColumn(ReviewModel::kName),
                                                       QItemSelectionModel::NoUpdate);
              return;
            }
            ShowDetailsOf(current);
          });
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] { UpdateOutcome(); });
  UpdateOutcome();

  // The first finding is current, so its evidence shows and Space ticks it at once.
  const QModelIndex first = model_->index(0, 0, model_->GroupIndex(0));
  tree_->setCurrentIndex(first);
  tree_->setFocus();

  FitColumns();
  const QFontMetrics metrics(details_->font());
  details_->setMinimumHeight(metrics.lineSpacing() * 2);
  splitter->setSizes(
      {tree_->fontMetrics().height() * kListLines, metrics.lineSpacing() * kDetailsLines});
  FitScreen(parent);
}

namespace {

// The texts a column's width is measured from: the `count` longest in characters. A text's
// width follows its length closely enough that the widest is among them, and measuring a few
// costs the same for ten rows as for ten thousand.
std::vector<const std::string*> Longest(const platform::ReviewRequest& request,
                                        std::string platform::ReviewRow::*text, std::size_t count) {
  std::vector<const std::string*> texts;
  for (const platform::ReviewGroup& group : request.groups) {
    for (const platform::ReviewRow& row : group.rows) texts.push_back(&(row.*text));
  }
  const auto longer = [](const std::string* a, const std::string* b) {
    return a->size() > b->size();
  };
  if (texts.size() > count) {
    std::nth_element(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(count - 1),
                     texts.end(), longer);
    texts.resize(count);
  }
  return texts;
}

}  // namespace

void ReviewDialog::FitColumns() {
  // Measured from the longest texts rather than by the view, which would lay out every row.
  constexpr std::size_t kMeasured = 64;
  const QFontMetrics metrics(tree_->font());
  const int most = metrics.averageCharWidth() * kNameColumnsMost;
  int name = metrics.horizontalAdvance(
      model_->headerData(ReviewModel::kName, Qt::Horizontal, Qt::DisplayRole).toString());
  int size = metrics.horizontalAdvance(QStringLiteral("Size"));
  for (const platform::ReviewGroup& group : request_.groups) {
    name = std::max(name, metrics.horizontalAdvance(QString::fromStdString(group.heading)));
  }
  for (const std::string* text : Longest(request_, &platform::ReviewRow::name, kMeasured)) {
    if (name >= most) break;
    name = std::max(name, metrics.horizontalAdvance(QString::fromStdString(*text)));
  }
  for (const std::string* text : Longest(request_, &platform::ReviewRow::size, kMeasured)) {
    size = std::max(size, metrics.horizontalAdvance(QString::fromStdString(*text)));
  }
  // Room for the tick box, the branch and the indent beside the text.
  const int decoration = tree_->indentation() * 2 + metrics.height() * 2;
  tree_->setColumnWidth(ReviewModel::kName, std::min(name, most) + decoration);
  tree_->setColumnWidth(ReviewModel::kSize, size + metrics.averageCharWidth() * 3);
}

void ReviewDialog::FitScreen(QWidget* parent) {
  layout()->activate();
  QScreen* screen = parent != nullptr && parent->screen() != nullptr
                        ? parent->screen()
                        : QGuiApplication::primaryScreen();
  const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QFontMetrics metrics(font());
  int columns = 0;
  for (int c = 0; c < model_->columnCount(); ++c) columns += tree_->columnWidth(c);
  const int wanted = std::max({columns + metrics.averageCharWidth() * 8,
                               metrics.averageCharWidth() * 80, minimumSizeHint().width()});
  // The frame the window manager adds is not known before showing; leave room for it.
  const int frame = metrics.height() * 2;
  const int width = std::min(wanted, available.width() - frame);
  const int height = std::min(std::max(sizeHint().height(), minimumSizeHint().height()),
                              available.height() - frame);
  resize(width, height);
  QRect placed(QPoint(0, 0), size());
  placed.moveCenter(parent != nullptr && parent->isVisible() ? parent->frameGeometry().center()
                                                             : available.center());
  placed.moveLeft(
      std::max(available.left(), std::min(placed.left(), available.right() + 1 - width)));
  placed.moveTop(
      std::max(available.top(), std::min(placed.top(), available.bottom() + 1 - height - frame)));
  move(placed.topLeft());
}

void ReviewDialog::ShowDetailsOf(const QModelIndex& current) {
  const ReviewModel::Place place = model_->PlaceOf(current);
  if (place.group < 0 || place.row < 0) {
    details_->clear();
    return;
  }
  QString details = QString::fromStdString(request_.groups[place.group].rows[place.row].details);
  // Each line ends in a break; the last one would leave an empty line below the text.
  if (details.endsWith(QLatin1Char('\n'))) details.chop(1);
  details_->setPlainText(details);
}

void ReviewDialog::UpdateOutcome() {
  outcome_->setText(QString::fromStdString(model_->Ticks().OutcomeText()));
}

platform::ReviewAnswer ReviewDialog::Answer() const {
  return model_->Ticks().Answer(result() == QDialog::Accepted ? platform::ReviewChoice::kClean
                                                              : platform::ReviewChoice::kLeaveAll);
}

platform::ReviewAnswer QtWormReview::Show(const platform::ReviewRequest& request) {
  ReviewDialog dialog(parent_, request);
  if (request.title.empty()) dialog.setWindowTitle(QString::fromStdString(title_.text));
  const QPointer<ReviewDialog> outer = open_;
  open_ = &dialog;
  dialog.exec();
  open_ = outer;
  return dialog.Answer();
}

void QtWormReview::Close() {
  if (open_ != nullptr) open_->reject();
}

}  // namespace dw::app::qt
