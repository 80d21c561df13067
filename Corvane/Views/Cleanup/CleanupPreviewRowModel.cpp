// Row-by-row updates of the cleanup preview's rows.
#include "Views/Cleanup/CleanupPreviewRowModel.hpp"

#include <functional>

namespace corvane {

namespace {

struct RoleField {
  int role;
  const char* name;
  std::function<QVariant(const CleanupPreviewRow&)> value;
};

template <typename Field>
RoleField field(int role, const char* name, Field CleanupPreviewRow::*member) {
  return {role, name, [member](const CleanupPreviewRow& row) {
            if constexpr (std::is_same_v<Field, CleanupPreviewRow::Kind>) {
              return QVariant::fromValue(static_cast<int>(row.*member));
            } else {
              return QVariant::fromValue(row.*member);
            }
          }};
}

using Model = CleanupPreviewRowModel;

const std::vector<RoleField>& roleFields() {
  static const std::vector<RoleField> fields = {
      field(Model::IdRole, "rowID", &CleanupPreviewRow::id),
      field(Model::KindRole, "kind", &CleanupPreviewRow::kind),
      field(Model::CategoryRole, "category", &CleanupPreviewRow::category),
      field(Model::TitleRole, "title", &CleanupPreviewRow::title),
      field(Model::HelpRole, "help", &CleanupPreviewRow::help),
      field(Model::CountRole, "count", &CleanupPreviewRow::count),
      field(Model::SizeTextRole, "sizeText", &CleanupPreviewRow::sizeText),
      field(Model::SystemImageRole, "systemImage", &CleanupPreviewRow::systemImage),
      field(Model::CheckedRole, "checked", &CleanupPreviewRow::checked),
      field(Model::PartialRole, "partial", &CleanupPreviewRow::partial),
      field(Model::CheckEnabledRole, "checkEnabled", &CleanupPreviewRow::checkEnabled),
      field(Model::ExpandedRole, "expanded", &CleanupPreviewRow::expanded),
      field(Model::CautionRole, "caution", &CleanupPreviewRow::caution),
      field(Model::EndsCardRole, "endsCard", &CleanupPreviewRow::endsCard),
      field(Model::ItemIDRole, "itemID", &CleanupPreviewRow::itemID),
      field(Model::PathRole, "path", &CleanupPreviewRow::path),
      field(Model::TitleLinesRole, "titleLines", &CleanupPreviewRow::titleLines),
      field(Model::LocationRole, "location", &CleanupPreviewRow::location),
      field(Model::RefusalRole, "refusal", &CleanupPreviewRow::refusal),
      field(Model::BrowserEffectRole, "browserEffect", &CleanupPreviewRow::browserEffect),
      field(Model::WhatItIsRole, "whatItIs", &CleanupPreviewRow::whatItIs),
      field(Model::SizeNoteRole, "sizeNote", &CleanupPreviewRow::sizeNote),
      field(Model::TagRole, "tag", &CleanupPreviewRow::tag),
      field(Model::SelectableRole, "selectable", &CleanupPreviewRow::selectable),
      field(Model::PathsRole, "paths", &CleanupPreviewRow::paths),
      field(Model::PathsExpandedRole, "pathsExpanded", &CleanupPreviewRow::pathsExpanded),
      field(Model::LastRole, "last", &CleanupPreviewRow::last),
      field(Model::SeparatorRole, "separator", &CleanupPreviewRow::separator),
      field(Model::LimitRole, "limit", &CleanupPreviewRow::limit),
  };
  return fields;
}

// The ids of the header rows, in order: the sequence of categories.
std::vector<QString> headerIDs(const std::vector<CleanupPreviewRow>& rows) {
  std::vector<QString> ids;
  for (const CleanupPreviewRow& row : rows) {
    if (row.kind == CleanupPreviewRow::Kind::Header) {
      ids.push_back(row.id);
    }
  }
  return ids;
}

}  // namespace

int CleanupPreviewRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant CleanupPreviewRowModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid)) {
    return {};
  }
  for (const RoleField& field : roleFields()) {
    if (field.role == role) {
      return field.value(rows_.at(static_cast<std::size_t>(index.row())));
    }
  }
  return {};
}

QHash<int, QByteArray> CleanupPreviewRowModel::roleNames() const {
  QHash<int, QByteArray> names;
  for (const RoleField& field : roleFields()) {
    names.insert(field.role, QByteArray(field.name));
  }
  return names;
}

void CleanupPreviewRowModel::update(std::vector<CleanupPreviewRow> rows) {
  const bool categoriesChanged = headerIDs(rows_) != headerIDs(rows);
  if (categoriesChanged != categoriesChanged_) {
    categoriesChanged_ = categoriesChanged;
    Q_EMIT categoriesChangedChanged();
  }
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

int CleanupPreviewRowModel::indexOf(const QString& rowID) const {
  for (std::size_t position = 0; position < rows_.size(); ++position) {
    if (rows_[position].id == rowID) {
      return static_cast<int>(position);
    }
  }
  return -1;
}

void CleanupPreviewRowModel::replaceRow(std::size_t position, CleanupPreviewRow row) {
  CleanupPreviewRow& current = rows_[position];
  if (current == row) {
    return;
  }
  QList<int> changedRoles;
  for (const RoleField& field : roleFields()) {
    if (field.value(current) != field.value(row)) {
      changedRoles.push_back(field.role);
    }
  }
  current = std::move(row);
  const QModelIndex changed = index(static_cast<int>(position));
  Q_EMIT dataChanged(changed, changed, changedRoles);
}

}  // namespace corvane
