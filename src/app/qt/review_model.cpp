/*
 * Presents a review request to a Qt view as group lines with rows beneath them, taking texts from
 * the request and ticks and row order from ticks_. A row has two numbers here: its listed
 * position, which a QModelIndex carries, and its place in the request, by which texts and ticks
 * are looked up. PlaceOf turns the first into the second and RowIndex goes back, so sorting
 * changes the mapping in ticks_ and leaves the request alone. The request is held by reference and
 * must outlive the model.
 */
#include "app/qt/review_model.h"

#include <cstddef>
#include <vector>

namespace dw::app::qt {

namespace {
// A group's line carries no parent; a row's internal id is its group's number plus one.
constexpr quintptr kGroupLine = 0;
}  // namespace

ReviewModel::ReviewModel(const platform::ReviewRequest& request, QObject* parent)
    : QAbstractItemModel(parent), request_(request), ticks_(request) {}

// With internal id 3 and listed row 0, the group is 2 and the row is whatever RowAt(2, 0) gives.
// An invalid index yields -1 for both, which callers test for.
ReviewModel::Place ReviewModel::PlaceOf(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  if (index.internalId() == kGroupLine) return {index.row(), -1};
  const auto group = static_cast<std::size_t>(index.internalId() - 1);
  return {static_cast<int>(group),
          static_cast<int>(ticks_.RowAt(group, static_cast<std::size_t>(index.row())))};
}

QModelIndex ReviewModel::GroupIndex(int group, int column) const {
  return createIndex(group, column, kGroupLine);
}

// The inverse of PlaceOf for rows: `row` counts in the request, and the index gets its current
// listed position. Such an index is outdated by the next sort that moves rows.
QModelIndex ReviewModel::RowIndex(int group, int row, int column) const {
  const auto listed =
      ticks_.ListedAt(static_cast<std::size_t>(group), static_cast<std::size_t>(row));
  return createIndex(static_cast<int>(listed), column, static_cast<quintptr>(group) + 1);
}

int ReviewModel::columnCount(const QModelIndex&) const {
  return ticks_.Renames() ? 3 : 2;
}

int ReviewModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(request_.groups.size());
  const Place place = PlaceOf(parent);
  // Rows have no children, and a group's rows hang from its first column only, matching the index
  // that parent() returns.
  if (place.row >= 0 || parent.column() != kName) return 0;
  return static_cast<int>(request_.groups[place.group].rows.size());
}

QModelIndex ReviewModel::index(int row, int column, const QModelIndex& parent) const {
  // hasIndex checks against rowCount and columnCount, so past this line a valid parent is a group
  // line and its row is the group's number.
  if (!hasIndex(row, column, parent)) return {};
  if (!parent.isValid()) return GroupIndex(row, column);
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex ReviewModel::parent(const QModelIndex& child) const {
  const Place place = PlaceOf(child);
  // Covers both a group line and an invalid index.
  if (place.row < 0) return {};
  return GroupIndex(place.group);
}

QVariant ReviewModel::data(const QModelIndex& index, int role) const {
  const Place place = PlaceOf(index);
  if (place.group < 0) return {};
  const platform::ReviewGroup& group = request_.groups[place.group];
  if (place.row < 0) {
    if (index.column() == kName) {
      if (role == Qt::DisplayRole) return QString::fromStdString(group.heading);
      if (role == Qt::CheckStateRole) {
        switch (ticks_.GroupState(static_cast<std::size_t>(place.group))) {
          case shell::ReviewTicks::GroupTick::kCleared:
            return Qt::Unchecked;
          case shell::ReviewTicks::GroupTick::kTicked:
            return Qt::Checked;
          case shell::ReviewTicks::GroupTick::kPartly:
            return Qt::PartiallyChecked;
        }
      }
    }
    return {};
  }
  const platform::ReviewRow& row = group.rows[place.row];
  if (role == Qt::ToolTipRole && index.column() == kName) {
    // The list cuts a long name in its middle; the tip shows it whole.
    return QString::fromStdString(row.name);
  }
  if (role == Qt::DisplayRole) {
    switch (index.column()) {
      case kName:
        return QString::fromStdString(row.name);
      case kSize:
        return QString::fromStdString(row.size);
      case kNewName:
        return QString::fromStdString(row.newName);
      default:
        return {};
    }
  }
  if (role == Qt::CheckStateRole && index.column() == kName) {
    return ticks_.Ticked(static_cast<std::size_t>(place.group), static_cast<std::size_t>(place.row))
               ? Qt::Checked
               : Qt::Unchecked;
  }
  return {};
}

bool ReviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const Place place = PlaceOf(index);
  if (role != Qt::CheckStateRole || index.column() != kName || place.group < 0) return false;
  // A partly checked value counts as a tick too.
  const bool tick = value.value<Qt::CheckState>() != Qt::Unchecked;
  const auto group = static_cast<std::size_t>(place.group);
  if (place.row < 0) {
    ticks_.SetGroup(group, tick);
    const int rows = static_cast<int>(request_.groups[group].rows.size());
    // An empty group has no last row to name: rows - 1 would be -1.
    if (rows > 0) {
      const auto id = static_cast<quintptr>(place.group) + 1;
      emit dataChanged(createIndex(0, kName, id), createIndex(rows - 1, kName, id),
                       {Qt::CheckStateRole});
    }
  } else {
    // When SetRow returns false, the request is accepted without telling the view of a change.
    if (!ticks_.SetRow(group, static_cast<std::size_t>(place.row), tick)) return true;
    emit dataChanged(index, index, {Qt::CheckStateRole});
  }
  // The group's own box is derived from its rows, so it is announced after either kind of change.
  const QModelIndex line = GroupIndex(place.group);
  emit dataChanged(line, line, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags ReviewModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == kName) flags |= Qt::ItemIsUserCheckable;
  if (PlaceOf(index).row >= 0) flags |= Qt::ItemNeverHasChildren;
  return flags;
}

QVariant ReviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return QStringLiteral("Name");
    case kSize:
      return QStringLiteral("Size");
    case kNewName:
      return QStringLiteral("New name");
    default:
      return {};
  }
}

void ReviewModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= columnCount()) return;
  // The cast relies on ReviewColumn numbering the columns as Column does.
  const auto by = static_cast<shell::ReviewColumn>(column);
  const bool ascending = order == Qt::AscendingOrder;
  // If no row would move, the new order is only recorded, sparing the view a layout change.
  if (!ticks_.Moves(by, ascending)) {
    ticks_.SortBy(by, ascending);
    return;
  }
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Views keep their selection and current line in persistent indexes. Their places must be read
  // before SortBy, since PlaceOf uses the order then in force.
  const QModelIndexList before = persistentIndexList();
  std::vector<Place> places;
  places.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before) places.push_back(PlaceOf(index));
  ticks_.SortBy(by, ascending);
  QModelIndexList after;
  after.reserve(before.size());
  for (qsizetype i = 0; i < before.size(); ++i) {
    const Place& place = places[static_cast<std::size_t>(i)];
    // A row listed first that sorts to third gets its index changed from row 0 to row 2; group
    // lines stay put.
    after.push_back(place.row < 0 ? before[i]
                                  : RowIndex(place.group, place.row, before[i].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace dw::app::qt
