// One row of an uninstall preview: a file or folder that the uninstall would move to the Trash,
// with its kind, size, note and, for a container that must stay, the reason code why. A plain
// value shared by the preview, the software service, the uninstall sheet and the executor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <CleanupKit/Uninstall/ResidualKind.hpp>

namespace corvane {

struct ResidualItem {
  // A UUID text, new for every row of every preview: two previews never share a row.
  std::string id;
  // The path as found, not its resolved form.
  std::string path;
  ResidualKind kind = ResidualKind::other;
  std::uint64_t bytes = 0;
  // Whether the uninstall moves it. Rows with a retention reason stay unselected.
  bool isSelected = false;
  std::string note;
  // A container retention code ("container_shared", ...) when the row must stay.
  std::optional<std::string> retentionReason;

  ResidualItem() = default;
  // With a retention reason the row is unselected whatever `isSelected` says; otherwise an
  // absent `isSelected` means the kind's default.
  ResidualItem(std::string id, std::string path, ResidualKind kind, std::uint64_t bytes,
               std::optional<bool> isSelected, std::string note,
               std::optional<std::string> retentionReason = std::nullopt);

  // True exactly when there is no retention reason.
  [[nodiscard]] bool canSelect() const { return !retentionReason.has_value(); }
  // The last component of the path.
  [[nodiscard]] std::string name() const;
  // The size as a file-size text ("12 KB", "1.5 MB").
  [[nodiscard]] std::string formattedSize() const;

  friend bool operator==(const ResidualItem&, const ResidualItem&) = default;
};

}  // namespace corvane

template <>
struct std::hash<corvane::ResidualItem> {
  std::size_t operator()(const corvane::ResidualItem& item) const noexcept;
};
