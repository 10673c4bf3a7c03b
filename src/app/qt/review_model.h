#pragma once

#include <QAbstractItemModel>
#include <cstddef>
#include <vector>

#include "platform/worm_review.h"

namespace dw::app::qt {

// A review's groups and rows as a two-level tree with a tick box on each line. A group's box is
// ticked, cleared or partly ticked after its rows, and setting it sets every row of the group.
// Texts are shown exactly as the request gives them.
class ReviewModel : public QAbstractItemModel {
 public:
  enum Column { kName, kSize, kNewName };

  explicit ReviewModel(const platform::ReviewRequest& request, QObject* parent = nullptr);

  const std::vector<std::vector<bool>>& Ticked() const { return ticked_; }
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
  // Lists each group's rows in the column's order; the groups keep theirs. The request lists
  // them by name already, so that order costs nothing while the rows are as given.
  void sort(int column, Qt::SortOrder order) override;

 private:
  Qt::CheckState GroupState(int group) const;

  const platform::ReviewRequest& request_;
  bool renames_ = false;  // a third column for the new names
  std::vector<std::vector<bool>> ticked_;
  std::vector<std::size_t> tickedCount_;            // per group, kept beside `ticked_`
  std::vector<std::vector<std::size_t>> order_;     // per group: listed position -> request row
  std::vector<std::vector<std::size_t>> position_;  // per group: request row -> listed position
  bool asGiven_ = true;                             // the rows are listed in the request's order
};

}  // namespace dw::app::qt
