// The rows of the cleanup preview list as a list model whose rows keep their identity: a new
// list of rows is applied row by row (changed fields, and rows removed or inserted where the ids
// differ), so the list view keeps its delegates and its scroll position across selection ticks
// and newly arrived categories, and a tick re-evaluates only the fields it changed. Each field of
// a row is a role of its own.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Views/Cleanup/CleanupPreviewRow.hpp"

namespace corvane {

class CleanupPreviewRowModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The cleanup page's model owns its row model")
  // Whether the last update added, removed or moved a category (a header row), as opposed to
  // opening or closing one, listing more items or changing values; the list animates only those.
  Q_PROPERTY(bool categoriesChanged READ categoriesChanged NOTIFY categoriesChangedChanged)

 public:
  // One role per field of CleanupPreviewRow, named like the field ("rowID" for its id).
  enum Role {
    IdRole = Qt::UserRole + 1,
    KindRole,
    CategoryRole,
    TitleRole,
    HelpRole,
    CountRole,
    SizeTextRole,
    SystemImageRole,
    CheckedRole,
    PartialRole,
    CheckEnabledRole,
    ExpandedRole,
    CautionRole,
    EndsCardRole,
    ItemIDRole,
    PathRole,
    TitleLinesRole,
    LocationRole,
    RefusalRole,
    BrowserEffectRole,
    WhatItIsRole,
    SizeNoteRole,
    TagRole,
    SelectableRole,
    PathsRole,
    PathsExpandedRole,
    LastRole,
    SeparatorRole,
    LimitRole,
  };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  // Makes the rows equal to `rows`: the rows before and after the first and last difference in
  // ids stay (their changed fields announced role by role); the ids between are removed and
  // inserted.
  void update(std::vector<CleanupPreviewRow> rows);

  [[nodiscard]] const std::vector<CleanupPreviewRow>& rows() const { return rows_; }

  // The position of the row with `rowID`, or -1.
  [[nodiscard]] Q_INVOKABLE int indexOf(const QString& rowID) const;

  [[nodiscard]] bool categoriesChanged() const { return categoriesChanged_; }

 Q_SIGNALS:
  void categoriesChangedChanged();

 private:
  void replaceRow(std::size_t position, CleanupPreviewRow row);

  std::vector<CleanupPreviewRow> rows_;
  bool categoriesChanged_ = false;
};

}  // namespace corvane
