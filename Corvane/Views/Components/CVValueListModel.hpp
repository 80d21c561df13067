// A list model over a list of values (the typed values a page model hands to QML) that keeps its
// rows by place: a new list changes the rows it shares with the old one in place and adds or
// removes rows only at the end. A Repeater over it therefore keeps its delegates, and with them the
// keyboard focus, hover and open menus, while readings refresh; a Repeater over the plain list
// would make every delegate anew. Each row's value is the role `entry`.
#pragma once

#include <QAbstractListModel>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class CVValueListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // Any list QML holds: a typed list from C++, or a JavaScript array.
  Q_PROPERTY(QVariant values READ valuesAsVariant WRITE setValuesFrom NOTIFY valuesChanged)
  Q_PROPERTY(int count READ count NOTIFY valuesChanged)

 public:
  enum Role { EntryRole = Qt::UserRole + 1 };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] QVariantList values() const { return values_; }
  // Changes the rows whose value differs, then appends or removes rows at the end.
  void setValues(const QVariantList& values);
  [[nodiscard]] QVariant valuesAsVariant() const { return values_; }
  // The elements of `list`, any sequence a QVariant can hold; anything else is an empty list.
  void setValuesFrom(const QVariant& list);
  [[nodiscard]] int count() const { return static_cast<int>(values_.size()); }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void valuesChanged();

 private:
  QVariantList values_;
};

}  // namespace corvane
