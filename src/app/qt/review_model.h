#pragma once

#include <QAbstractItemModel>

#include "platform/worm_review.h"
#include "shell/review_ticks.h"

namespace dw::app::qt {

// A review's groups and rows as a two-level tree with a tick box on each line, showing the
// review's ticks and their order. Texts are shown exactly as the request gives them.
class ReviewModel : public QAbstractItemModel {
 public:
  enum Column { kName, kSize, kNewName };

  explicit ReviewModel(const platform::ReviewRequest& request, QObject* parent = nullptr);

  const shell::ReviewTicks& Ticks() const { return ticks_; }
  // The row's group, and the row within it; `row` is -1 for a group's own line.
  struct Place {
    int group = -1;
    int row = -1;
  };
  // `row` counts in the request's order, whatever order the view lists the rows in.
  Place PlaceOf(const QModelIndex& index) const;
  QModelIndex GroupIndex(int group, int column = kName) const;
  QModelIndex RowIndex(int group, int row, int column = kName) const;

  int columnCount(const QModelIndex& parent = {}) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  // Lists each group's rows in the column's order; the groups keep theirs.
  void sort(int column, Qt::SortOrder order) override;

 private:
  const platform::ReviewRequest& request_;
  shell::ReviewTicks ticks_;
};

}  // namespace dw::app::qt
