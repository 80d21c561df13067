// The rows of the cleanup preview list as a list model whose rows keep their identity: each row is
// a map with a string "id", and a new list of rows is applied row by row (changed values, and
// rows removed or inserted where the ids differ), so the list view keeps its delegates and its
// scroll position across selection ticks and newly arrived categories.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantList>

namespace corvane {

class CleanupPreviewRowModel : public QAbstractListModel {
  Q_OBJECT
  // Whether the last update added, removed or moved a category (a header row), as opposed to
  // opening or closing one, listing more items or changing values; the list animates only those.
  Q_PROPERTY(bool categoriesChanged READ categoriesChanged NOTIFY categoriesChangedChanged)

 public:
  // The role that carries a row's map; delegates read it as `row`.
  static constexpr int rowRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  // Makes the rows equal to `rows`: the rows before and after the first and last difference in
  // ids stay (their values updated where they changed); the ids between are removed and inserted.
  void update(const QVariantList& rows);

  // The position of the row with `rowID`, or -1.
  [[nodiscard]] Q_INVOKABLE int indexOf(const QString& rowID) const;

  [[nodiscard]] bool categoriesChanged() const { return categoriesChanged_; }

 Q_SIGNALS:
  void categoriesChangedChanged();

 private:
  void replaceValue(qsizetype position, const QVariant& value);

  QVariantList rows_;
  bool categoriesChanged_ = false;
};

}  // namespace corvane
