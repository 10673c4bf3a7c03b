#pragma once

#include <QAbstractListModel>
#include <QTreeView>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace dw::app::qt {

// The scan history's lines as a one-column model. Lines added one by one are gathered and
// handed to the view in one insertion per event-loop turn, so loading a long scan.log costs a
// copy into one shared buffer per line and not a view update per line. The text lives in one
// buffer with the lines' start offsets, which spares a heap block per line.
class HistoryModel : public QAbstractListModel {
 public:
  explicit HistoryModel(QObject* parent = nullptr);

  void SetHeader(const QString& header);
  void Append(std::string_view line);
  void Append(const std::vector<std::string_view>& lines);
  void Clear();
  // Gives the view the lines gathered since the last flush.
  void Flush();
  // Lines shown and lines still gathered.
  std::size_t LineCount() const { return starts_.size(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 private:
  void QueueFlush();

  std::string text_;
  std::vector<std::size_t> starts_;  // where each line begins in text_
  std::size_t shown_ = 0;            // lines the view has been told of
  QString header_;
  bool flushQueued_ = false;
};

// ListView1 over a tree view showing a HistoryModel.
class QtHistoryList : public platform::HistoryListControl {
 public:
  QtHistoryList(QTreeView& view, double dpi);

  void AddColumn(const std::string& header) override;
  void SetFirstColumnWidth(double twips) override;
  void AddItem(const std::string& text) override;
  void AddItems(const std::vector<std::string_view>& texts) override;
  void ClearItems() override;
  std::size_t ItemCount() const override { return model_->LineCount(); }

  HistoryModel& Model() { return *model_; }

 private:
  QTreeView& view_;
  HistoryModel* model_;  // owned by the view
  double dpi_;
  bool selectNewest_ = false;  // a scan's line was added: select it once it is in the view
};

}  // namespace dw::app::qt
