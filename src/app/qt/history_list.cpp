#include "app/qt/history_list.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMetaObject>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "app/qt/form1_layout.h"

namespace dw::app::qt {

HistoryModel::HistoryModel(QObject* parent) : QAbstractListModel(parent) {}

void HistoryModel::SetHeader(const QString& header) {
  header_ = header;
  emit headerDataChanged(Qt::Horizontal, 0, 0);
}

void HistoryModel::Append(std::string_view line) {
  starts_.push_back(text_.size());
  text_ += line;
  QueueFlush();
}

void HistoryModel::Append(const std::vector<std::string_view>& lines) {
  std::size_t bytes = 0;
  for (const std::string_view line : lines) bytes += line.size();
  text_.reserve(text_.size() + bytes);
  starts_.reserve(starts_.size() + lines.size());
  for (const std::string_view line : lines) {
    starts_.push_back(text_.size());
    text_ += line;
  }
  QueueFlush();
}

void HistoryModel::QueueFlush() {
  // Three appends in one turn post a single call, which inserts three rows at once.
  if (flushQueued_) return;
  flushQueued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Flush(); }, Qt::QueuedConnection);
}

void HistoryModel::Flush() {
  flushQueued_ = false;
  // A Clear between queueing and this call can leave nothing to show, and an insertion must have
  // at least one row.
  if (shown_ == starts_.size()) return;
  // Both ends are inclusive: with 2 lines shown and 5 stored, rows 2 to 4 are inserted. shown_ may
  // change only between the begin and end calls.
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(starts_.size()) - 1);
  shown_ = starts_.size();
  endInsertRows();
}

// flushQueued_ stays as it is: a flush already posted still runs, and shows whatever was added
// after the clearing.
void HistoryModel::Clear() {
  beginResetModel();
  text_.clear();
  starts_.clear();
  shown_ = 0;
  endResetModel();
}

int HistoryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0) return {};
  const auto row = static_cast<std::size_t>(index.row());
  if (row >= shown_) return {};
  // A line ends where the next begins, the last one at the buffer's end. After "ab" and "cde",
  // starts_ holds 0 and 2, so row 0 is bytes 0 to 2 and row 1 bytes 2 to 5. The next line may
  // still be unannounced, hence starts_.size() and not shown_.
  const std::size_t end = row + 1 < starts_.size() ? starts_[row + 1] : text_.size();
  return QString::fromUtf8(text_.data() + starts_[row], static_cast<qsizetype>(end - starts_[row]));
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0) return header_;
  return {};
}

namespace {

// Shows a line whole in a tooltip when the column cuts it, and no tooltip when it fits.
class CutLineTipDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const QString text = index.data().toString();
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // The room the text has in its cell, as the style draws it.
    const QStyle* style = view->style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    if (item.fontMetrics.horizontalAdvance(text) > room.width()) {
      QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
};

}  // namespace

QtHistoryList::QtHistoryList(QTreeView& view, double dpi)
    : view_(view), model_(new HistoryModel(&view)), dpi_(dpi) {
  view_.setModel(model_);
  view_.setItemDelegate(new CutLineTipDelegate(&view_));
  // No header until the program gives the list its column.
  view_.header()->setVisible(false);
  // The one column fills the list: a line is cut only where the list itself ends, never beside
  // empty room.
  view_.header()->setStretchLastSection(true);
  // Lines only ever join at the end: the newest, the outcome of the last scan, comes into view.
  QObject::connect(model_, &QAbstractItemModel::rowsInserted, &view_, [this] {
    view_.scrollToBottom();
    if (!selectNewest_) return;
    selectNewest_ = false;
    view_.setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
  });
}

void QtHistoryList::AddColumn(const std::string& header) {
  model_->SetHeader(QString::fromStdString(header));
  view_.header()->setVisible(true);
}

void QtHistoryList::SetFirstColumnWidth(double twips) {
  view_.header()->resizeSection(0, TwipsToPixels(static_cast<int>(twips), dpi_));
}

void QtHistoryList::AddItem(const std::string& text) {
  // A scan's own line is also the selected one, so the eye finds it among the older ones.
  selectNewest_ = true;
  model_->Append(std::string_view(text));
}

void QtHistoryList::AddItems(const std::vector<std::string_view>& texts) {
  model_->Append(texts);
}

void QtHistoryList::ClearItems() {
  // Otherwise a selection still pending would fall on the last line of a later AddItems.
  selectNewest_ = false;
  model_->Clear();
}

}  // namespace dw::app::qt
