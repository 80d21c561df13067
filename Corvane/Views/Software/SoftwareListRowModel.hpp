// The rows of the software page's lists (tier headers, applications, tools, the empty row) as a
// list model whose rows keep their identity: a new list is applied row by row (changed rows
// announced, rows removed or inserted where the ids differ), so a sizing update keeps the list's
// delegates and its scroll place.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVariantMap>
#include <vector>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct SoftwareListRow {
  QString id;
  // "tier", "unmeasured", "app", "tool" or "empty".
  QString kind;
  QVariantMap values;
  friend bool operator==(const SoftwareListRow&, const SoftwareListRow&) = default;
};

class SoftwareListRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The software page's model owns its row models")

 public:
  enum Role { IdRole = Qt::UserRole + 1, KindRole, ValuesRole };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  // The rows before and after the first and last difference in ids stay (announced when their
  // values changed); the ids between are removed and inserted.
  void update(std::vector<SoftwareListRow> rows);

  [[nodiscard]] const std::vector<SoftwareListRow>& rows() const { return rows_; }
  // The position of the row with `rowID`, or -1.
  [[nodiscard]] Q_INVOKABLE int indexOf(const QString& rowID) const;

 private:
  std::vector<SoftwareListRow> rows_;
};

}  // namespace corvane
