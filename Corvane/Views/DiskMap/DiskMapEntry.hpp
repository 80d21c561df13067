// One tile of the disk map: a scanned file or folder, or a synthetic entry standing for grouped
// small children, a folder's unattributed bytes or volume space the scan did not find. Opened
// folders carry their nested entries; closed folders a miniature preview. A plain value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskUsageNode.hpp>

#include "Views/DiskMap/DiskTreemapItem.hpp"

namespace corvane {

struct DiskMapEntry {
  // Synthetic ids of the top level; deeper levels use the container's id + "/#other" or
  // "/#metadata".
  static constexpr std::string_view unaccountedID = "__system_unaccounted__";
  static constexpr std::string_view otherID = "__other__";
  static constexpr std::string_view metadataID = "__metadata__";
  static constexpr std::string_view remainderID = "__remainder__";
  // The neutral colour family of synthetic entries.
  static constexpr int neutralHue = 9;

  // The node's path, or a synthetic id.
  std::string id;
  // The scanned node without its child list; none for synthetic entries.
  std::optional<DiskUsageNode> node;
  // The deepest folder of a collapsed chain, whose contents the children show.
  std::optional<DiskUsageNode> collapsedTargetNode;
  // The folder whose contents this entry belongs to.
  std::string containerPath;
  // A collapsed chain's titles joined by " / ".
  std::optional<std::string> displayTitle;
  // Titles of the enclosing containers joined by " › "; none at the top level.
  std::optional<std::string> parentContext;
  // Bytes represented, as laid out.
  double weight = 0;
  // For a grouping entry, how many children it groups.
  std::int64_t groupedCount = 0;
  bool isMetadata = false;
  bool isSystemUnaccounted = false;
  bool usesSmallFilesTitle = false;
  // The byte count is a lower bound.
  bool isPartial = false;
  // 0 to 8 for real entries, `neutralHue` for the neutral family.
  int hueIndex = 0;
  bool usesNeutralWrapperFrame = false;
  int depth = 0;
  // Items of a closed folder's miniature, at most 12.
  std::vector<DiskTreemapItem> preview;
  std::vector<DiskMapEntry> childrenEntries;

  // The symbol name that stands for the entry's kind.
  [[nodiscard]] std::string_view symbol() const;

  friend bool operator==(const DiskMapEntry&, const DiskMapEntry&) = default;
};

}  // namespace corvane
