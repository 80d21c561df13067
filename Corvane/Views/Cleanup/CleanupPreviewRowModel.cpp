// The cleanup preview's rows, and whether an update changed the sequence of categories.
#include "Views/Cleanup/CleanupPreviewRowModel.hpp"

namespace corvane {

namespace {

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

void CleanupPreviewRowModel::update(std::vector<CleanupPreviewRow> rows) {
  const bool categoriesChanged = headerIDs(this->rows()) != headerIDs(rows);
  if (categoriesChanged != categoriesChanged_) {
    categoriesChanged_ = categoriesChanged;
    Q_EMIT categoriesChangedChanged();
  }
  KeyedRowListModel::update(std::move(rows));
}

}  // namespace corvane
