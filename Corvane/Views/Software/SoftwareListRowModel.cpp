/*
 * Serves rows keyed by id to a Qt view and takes in a whole new list with few changes to the old
 * one. `update` matches ids from both ends, keeps those rows in place, and removes and inserts
 * only the stretch between them. Kept rows report a data change only where their content differs.
 */
#include "Views/Software/SoftwareListRowModel.hpp"

namespace corvane {

// The list is flat, so a row has no children.
int SoftwareListRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SoftwareListRowModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  const SoftwareListRow& row = rows_.at(static_cast<std::size_t>(index.row()));
  switch (role) {
    case IdRole:
      return row.id;
    case KindRole:
      return row.kind;
    case ValuesRole:
      return row.values;
    default:
      return {};
  }
}

QHash<int, QByteArray> SoftwareListRowModel::roleNames() const {
  return {{IdRole, "rowID"}, {KindRole, "kind"}, {ValuesRole, "values"}};
}

void SoftwareListRowModel::update(std::vector<SoftwareListRow> rows) {
  const std::size_t oldCount = rows_.size();
  const std::size_t newCount = rows.size();
  std::size_t prefix = 0;
  while (prefix < oldCount && prefix < newCount && rows_[prefix].id == rows[prefix].id) {
    ++prefix;
  }
  std::size_t suffix = 0;
  // The bounds leave out the prefix, so no row counts twice: from "a" to "a, a" the prefix is 1
  // and the suffix 0.
  while (suffix < oldCount - prefix && suffix < newCount - prefix &&
         rows_[oldCount - 1 - suffix].id == rows[newCount - 1 - suffix].id) {
    ++suffix;
  }
  // The id role is not reported, since only rows with equal ids get here.
  const auto replace = [this, &rows](std::size_t position, std::size_t from) {
    if (rows_[position] == rows[from]) {
      return;
    }
    rows_[position] = std::move(rows[from]);
    const QModelIndex changed = index(static_cast<int>(position));
    Q_EMIT dataChanged(changed, changed, {KindRole, ValuesRole});
  };
  for (std::size_t position = 0; position < prefix; ++position) {
    replace(position, position);
  }
  // From "a b c d" to "a x d", prefix and suffix are 1, so two rows go and one comes.
  const std::size_t removed = oldCount - prefix - suffix;
  if (removed > 0) {
    beginRemoveRows({}, static_cast<int>(prefix), static_cast<int>(prefix + removed - 1));
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(prefix),
                rows_.begin() + static_cast<std::ptrdiff_t>(prefix + removed));
    endRemoveRows();
  }
  const std::size_t inserted = newCount - prefix - suffix;
  if (inserted > 0) {
    beginInsertRows({}, static_cast<int>(prefix), static_cast<int>(prefix + inserted - 1));
    rows_.insert(
        rows_.begin() + static_cast<std::ptrdiff_t>(prefix),
        std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(prefix)),
        std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(prefix + inserted)));
    endInsertRows();
  }
  // The kept tail has now moved to its new positions, so one index fits both lists.
  for (std::size_t position = prefix + inserted; position < newCount; ++position) {
    replace(position, position);
  }
}

int SoftwareListRowModel::indexOf(const QString& rowID) const {
  for (std::size_t position = 0; position < rows_.size(); ++position) {
    if (rows_[position].id == rowID) {
      return static_cast<int>(position);
    }
  }
  return -1;
}

}  // namespace corvane
