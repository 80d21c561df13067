/*
 * Serves the palette's rows to a QML list and replaces them with as little disturbance as
 * possible. `update` first decides whether the new list has the same ids and kinds in the same
 * order; if so it reports changed fields row by row, otherwise it resets the model. `field` maps a
 * role to a row's value for both `data` and that comparison, so the two agree on what a role
 * contains.
 */
#include "Views/Palette/CommandPaletteRowModel.hpp"

#include <algorithm>

namespace corvane {
namespace {

QVariant field(const CommandPaletteRowModel::Row& row, int role) {
  switch (role) {
    case CommandPaletteRowModel::IdRole:
      return row.id;
    case CommandPaletteRowModel::KindRole:
      return QVariant::fromValue(static_cast<int>(row.kind));
    case CommandPaletteRowModel::TitleRole:
      return row.title;
    case CommandPaletteRowModel::SubtitleRole:
      return row.subtitle;
    case CommandPaletteRowModel::SystemImageRole:
      return row.systemImage;
    case CommandPaletteRowModel::ShortcutRole:
      return row.shortcut;
    case CommandPaletteRowModel::SelectedRole:
      return row.selected;
    default:
      return {};
  }
}

}  // namespace

// The list is flat: a valid parent is a row, and rows have no children.
int CommandPaletteRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CommandPaletteRowModel::data(const QModelIndex& index, int role) const {
  // Rejects an invalid or out-of-range index before it is used as a subscript.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  return field(rows_[static_cast<std::size_t>(index.row())], role);
}

QHash<int, QByteArray> CommandPaletteRowModel::roleNames() const {
  return {{IdRole, "rowID"},
          {KindRole, "kind"},
          {TitleRole, "title"},
          {SubtitleRole, "subtitle"},
          {SystemImageRole, "systemImage"},
          {ShortcutRole, "shortcut"},
          {SelectedRole, "selected"}};
}

void CommandPaletteRowModel::update(std::vector<Row> rows) {
  // The four-iterator form also compares lengths, so an added or removed row leads to a reset.
  const bool sameIDs = std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(),
                                  [](const auto& next, const auto& current) {
                                    return next.id == current.id && next.kind == current.kind;
                                  });
  if (!sameIDs) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    return;
  }
  for (std::size_t position = 0; position < rows.size(); ++position) {
    if (rows[position] == rows_[position]) {
      continue;
    }
    QList<int> roles;
    // Relies on the roles being consecutive; a role added after `SelectedRole` needs a new upper
    // bound here. Moving the selection from row 1 to row 2 gives two signals, each with
    // `SelectedRole` alone.
    for (int role = IdRole; role <= SelectedRole; ++role) {
      if (field(rows[position], role) != field(rows_[position], role)) {
        roles.append(role);
      }
    }
    // Stored after the comparison, which needs the old values, and before the signal, whose
    // receivers read the new ones.
    rows_[position] = std::move(rows[position]);
    const QModelIndex changed = index(static_cast<int>(position));
    Q_EMIT dataChanged(changed, changed, roles);
  }
}

int CommandPaletteRowModel::indexOf(const QString& rowID) const {
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [&rowID](const auto& row) { return row.id == rowID; });
  return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

}  // namespace corvane
