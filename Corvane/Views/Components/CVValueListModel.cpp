/*
 * Turns each newly assigned list into row removals, in-place changes and insertions that attached
 * views can follow. A write from QML is first unpacked into a plain QVariantList, which is then
 * compared with the held one; an equal list ends there without a signal.
 */
#include "Views/Components/CVValueListModel.hpp"

#include <QSequentialIterable>
#include <algorithm>

namespace corvane {

void CVValueListModel::setValues(const QVariantList& values) {
  if (values == values_) {
    return;
  }
  // Taken before the removal shrinks values_: 5 old and 3 new values give 3, so rows 3 and 4 go
  // and rows 0 to 2 are compared in place.
  const qsizetype kept = std::min(values.size(), values_.size());
  if (values_.size() > values.size()) {
    beginRemoveRows({}, static_cast<int>(values.size()), static_cast<int>(values_.size()) - 1);
    values_.resize(values.size());
    endRemoveRows();
  }
  for (qsizetype row = 0; row < kept; ++row) {
    if (values_[row] != values[row]) {
      values_[row] = values[row];
      const QModelIndex changed = index(static_cast<int>(row));
      Q_EMIT dataChanged(changed, changed, {EntryRole});
    }
  }
  if (values.size() > values_.size()) {
    beginInsertRows({}, static_cast<int>(values_.size()), static_cast<int>(values.size()) - 1);
    // values_ still has its old length when mid() runs, so 2 held and 4 given values append just
    // values 2 and 3.
    values_.append(values.mid(values_.size()));
    endInsertRows();
  }
  Q_EMIT valuesChanged();
}

void CVValueListModel::setValuesFrom(const QVariant& list) {
  if (list.metaType() == QMetaType::fromType<QVariantList>()) {
    setValues(list.toList());
    return;
  }
  QVariantList elements;
  if (list.canConvert<QSequentialIterable>()) {
    const auto sequence = list.value<QSequentialIterable>();
    elements.reserve(sequence.size());
    for (const QVariant& element : sequence) {
      elements.append(element);
    }
  }
  setValues(elements);
}

int CVValueListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant CVValueListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count() || role != EntryRole) {
    return {};
  }
  return values_[index.row()];
}

QHash<int, QByteArray> CVValueListModel::roleNames() const {
  return {{EntryRole, QByteArrayLiteral("entry")}};
}

}  // namespace corvane
