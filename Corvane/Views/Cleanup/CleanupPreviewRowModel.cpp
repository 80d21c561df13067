// Row-by-row updates of the cleanup preview's rows.
#include "Views/Cleanup/CleanupPreviewRowModel.hpp"

#include <QStringList>

namespace corvane {

namespace {

QString idOf(const QVariant& row) {
  return row.toMap().value(QStringLiteral("id")).toString();
}

// The ids of the header rows, in order: the sequence of categories.
QStringList headerIDs(const QVariantList& rows) {
  QStringList ids;
  for (const QVariant& row : rows) {
    if (QString id = idOf(row); id.startsWith(QStringLiteral("header:"))) {
      ids.push_back(std::move(id));
    }
  }
  return ids;
}

}  // namespace

int CleanupPreviewRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CleanupPreviewRowModel::data(const QModelIndex& index, int role) const {
  if (role != rowRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  return rows_.at(index.row());
}

QHash<int, QByteArray> CleanupPreviewRowModel::roleNames() const {
  return {{rowRole, QByteArrayLiteral("row")}};
}

void CleanupPreviewRowModel::update(const QVariantList& rows) {
  const bool categoriesChanged = headerIDs(rows_) != headerIDs(rows);
  if (categoriesChanged != categoriesChanged_) {
    categoriesChanged_ = categoriesChanged;
    Q_EMIT categoriesChangedChanged();
  }
  const qsizetype oldCount = rows_.size();
  const qsizetype newCount = rows.size();
  qsizetype prefix = 0;
  while (prefix < oldCount && prefix < newCount &&
         idOf(rows_.at(prefix)) == idOf(rows.at(prefix))) {
    ++prefix;
  }
  qsizetype suffix = 0;
  while (suffix < oldCount - prefix && suffix < newCount - prefix &&
         idOf(rows_.at(oldCount - 1 - suffix)) == idOf(rows.at(newCount - 1 - suffix))) {
    ++suffix;
  }
  for (qsizetype position = 0; position < prefix; ++position) {
    replaceValue(position, rows.at(position));
  }
  const qsizetype removed = oldCount - prefix - suffix;
  if (removed > 0) {
    beginRemoveRows({}, static_cast<int>(prefix), static_cast<int>(prefix + removed - 1));
    rows_.remove(prefix, removed);
    endRemoveRows();
  }
  const qsizetype inserted = newCount - prefix - suffix;
  if (inserted > 0) {
    beginInsertRows({}, static_cast<int>(prefix), static_cast<int>(prefix + inserted - 1));
    for (qsizetype offset = 0; offset < inserted; ++offset) {
      rows_.insert(prefix + offset, rows.at(prefix + offset));
    }
    endInsertRows();
  }
  for (qsizetype position = prefix + inserted; position < newCount; ++position) {
    replaceValue(position, rows.at(position));
  }
}

int CleanupPreviewRowModel::indexOf(const QString& rowID) const {
  for (qsizetype position = 0; position < rows_.size(); ++position) {
    if (idOf(rows_.at(position)) == rowID) {
      return static_cast<int>(position);
    }
  }
  return -1;
}

void CleanupPreviewRowModel::replaceValue(qsizetype position, const QVariant& value) {
  if (rows_.at(position) == value) {
    return;
  }
  rows_[position] = value;
  const QModelIndex changed = index(static_cast<int>(position));
  Q_EMIT dataChanged(changed, changed, {rowRole});
}

}  // namespace corvane
