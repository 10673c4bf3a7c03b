#include "app/qt/history_list.h"

#include <QHeaderView>
#include <QMetaObject>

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
  if (flushQueued_) return;
  flushQueued_ = true;
  QMetaObject::invokeMethod(
      this, [this] { Flush(); }, Qt::QueuedConnection);
}

void HistoryModel::Flush() {
  flushQueued_ = false;
  if (shown_ == starts_.size()) return;
  beginInsertRows(QModelIndex(), static_cast<int>(shown_), static_cast<int>(starts_.size()) - 1);
  shown_ = starts_.size();
  endInsertRows();
}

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
  const std::size_t end = row + 1 < starts_.size() ? starts_[row + 1] : text_.size();
  return QString::fromUtf8(text_.data() + starts_[row], static_cast<qsizetype>(end - starts_[row]));
}

QVariant HistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0) return header_;
  return {};
}

QtHistoryList::QtHistoryList(QTreeView& view, double dpi)
    : view_(view), model_(new HistoryModel(&view)), dpi_(dpi) {
  view_.setModel(model_);
  // No header until the program gives the list its column.
  view_.header()->setVisible(false);
}

void QtHistoryList::AddColumn(const std::string& header) {
  model_->SetHeader(QString::fromStdString(header));
  view_.header()->setVisible(true);
}

void QtHistoryList::SetFirstColumnWidth(double twips) {
  view_.header()->resizeSection(0, TwipsToPixels(static_cast<int>(twips), dpi_));
}

void QtHistoryList::AddItem(const std::string& text) {
  model_->Append(std::string_view(text));
}

void QtHistoryList::AddItems(const std::vector<std::string_view>& texts) {
  model_->Append(texts);
}

void QtHistoryList::ClearItems() {
  model_->Clear();
}

}  // namespace dw::app::qt
