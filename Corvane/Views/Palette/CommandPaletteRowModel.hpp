// The rows of the command palette's list as a list model: a header per section, then its
// commands, in the order the arrow keys follow. Each field of a row is a role of its own; a new
// list with the same ids only announces the fields that changed, so the list keeps its delegates
// while the selection moves.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class CommandPaletteRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The command palette's model owns its rows")

 public:
  enum class Kind { Header, Command };
  Q_ENUM(Kind)

  struct Row {
    // The command's id; a header's is "group." followed by the group's raw value.
    QString id;
    Kind kind = Kind::Command;
    // The command's title, or the section's.
    QString title;
    QString subtitle;
    QString systemImage;
    QString shortcut;
    bool selected = false;

    friend bool operator==(const Row&, const Row&) = default;
  };

  enum Role {
    IdRole = Qt::UserRole + 1,
    KindRole,
    TitleRole,
    SubtitleRole,
    SystemImageRole,
    ShortcutRole,
    SelectedRole,
  };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  // Makes the rows equal to `rows`.
  void update(std::vector<Row> rows);
  [[nodiscard]] const std::vector<Row>& rows() const { return rows_; }
  // The position of the row with `rowID`, or -1.
  [[nodiscard]] Q_INVOKABLE int indexOf(const QString& rowID) const;

 private:
  std::vector<Row> rows_;
};

}  // namespace corvane
