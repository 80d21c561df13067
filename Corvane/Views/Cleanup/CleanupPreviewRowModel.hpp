// The rows of the cleanup preview list as a keyed row model, so the list view keeps its delegates
// and its scroll position across selection ticks and newly arrived categories, and a tick
// re-evaluates only the fields it changed. Each field of a row is a role of its own ("rowID" for
// its id).
#pragma once

#include <QString>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Views/Cleanup/CleanupPreviewRow.hpp"
#include "Views/Components/KeyedRowListModel.hpp"

namespace corvane {

class CleanupPreviewRowModel : public KeyedRowListModel<CleanupPreviewRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The cleanup page's model owns its row model")
  // Whether the last update added, removed or moved a category (a header row), as opposed to
  // opening or closing one, listing more items or changing values; the list animates only those.
  Q_PROPERTY(bool categoriesChanged READ categoriesChanged NOTIFY categoriesChangedChanged)

 public:
  using KeyedRowListModel::KeyedRowListModel;

  void update(std::vector<CleanupPreviewRow> rows);

  // The position of the row with `rowID`, or -1.
  [[nodiscard]] Q_INVOKABLE int indexOf(const QString& rowID) const { return positionOf(rowID); }

  [[nodiscard]] bool categoriesChanged() const { return categoriesChanged_; }

 Q_SIGNALS:
  void categoriesChangedChanged();

 private:
  bool categoriesChanged_ = false;
};

}  // namespace corvane
