// A list model over rows that keep their identity: a new list of rows is applied row by row, so a
// list view keeps its delegates and its scroll position. The rows before and after the first and
// last difference in ids stay (their changed fields announced role by role); the ids between are
// removed and inserted.
//
// `Row` is a Q_GADGET with a QString `id` member; each of its Q_PROPERTYs is a role named like the
// property, numbered Qt::UserRole + the property's index. Enum properties reach QML as numbers.
// The thin Q_OBJECT subclass registered with QML adds what moc must see (Q_INVOKABLE indexOf).
#pragma once

#include <QAbstractListModel>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QMetaProperty>
#include <QString>
#include <iterator>
#include <utility>
#include <vector>

namespace corvane {

template <typename Row>
class KeyedRowListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // The role of the property called `name`, or -1 when the row has none.
  [[nodiscard]] static int role(QByteArrayView name) {
    const QMetaObject& meta = Row::staticMetaObject;
    const int property = meta.indexOfProperty(name.toByteArray().constData());
    return property < meta.propertyOffset() ? -1 : Qt::UserRole + property - meta.propertyOffset();
  }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }

  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
      return {};
    }
    const QMetaObject& meta = Row::staticMetaObject;
    const int property = meta.propertyOffset() + role - Qt::UserRole;
    if (property < meta.propertyOffset() || property >= meta.propertyCount()) {
      return {};
    }
    return valueOf(meta.property(property), rows_.at(static_cast<std::size_t>(index.row())));
  }

  [[nodiscard]] QHash<int, QByteArray> roleNames() const override {
    QHash<int, QByteArray> names;
    const QMetaObject& meta = Row::staticMetaObject;
    for (int property = meta.propertyOffset(); property < meta.propertyCount(); ++property) {
      names.insert(Qt::UserRole + property - meta.propertyOffset(),
                   QByteArray(meta.property(property).name()));
    }
    return names;
  }

  void update(std::vector<Row> rows) {
    const std::size_t oldCount = rows_.size();
    const std::size_t newCount = rows.size();
    std::size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && rows_[prefix].id == rows[prefix].id) {
      ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           rows_[oldCount - 1 - suffix].id == rows[newCount - 1 - suffix].id) {
      ++suffix;
    }
    for (std::size_t position = 0; position < prefix; ++position) {
      replaceRow(position, std::move(rows[position]));
    }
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
    for (std::size_t position = prefix + inserted; position < newCount; ++position) {
      replaceRow(position, std::move(rows[position]));
    }
  }

  [[nodiscard]] const std::vector<Row>& rows() const { return rows_; }

  // The position of the row with `rowID`, or -1.
  [[nodiscard]] int positionOf(const QString& rowID) const {
    for (std::size_t position = 0; position < rows_.size(); ++position) {
      if (rows_[position].id == rowID) {
        return static_cast<int>(position);
      }
    }
    return -1;
  }

 private:
  [[nodiscard]] static QVariant valueOf(const QMetaProperty& property, const Row& row) {
    QVariant value = property.readOnGadget(&row);
    return property.isEnumType() ? QVariant(value.toInt()) : value;
  }

  void replaceRow(std::size_t position, Row row) {
    Row& current = rows_[position];
    if (current == row) {
      return;
    }
    QList<int> changedRoles;
    const QMetaObject& meta = Row::staticMetaObject;
    for (int property = meta.propertyOffset(); property < meta.propertyCount(); ++property) {
      const QMetaProperty field = meta.property(property);
      if (field.readOnGadget(&current) != field.readOnGadget(&row)) {
        changedRoles.push_back(Qt::UserRole + property - meta.propertyOffset());
      }
    }
    current = std::move(row);
    const QModelIndex changed = index(static_cast<int>(position));
    Q_EMIT dataChanged(changed, changed, changedRoles);
  }

  std::vector<Row> rows_;
};

}  // namespace corvane
