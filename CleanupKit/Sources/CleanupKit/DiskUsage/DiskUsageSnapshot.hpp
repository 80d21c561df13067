// The result of one disk usage scan: a flat map from path to node, with the scanned root, the
// date and the duration. Readers walk it through `children`; the disk map folds deeper
// rescans in and reuses cached subtrees. A plain value: copies are independent.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/DiskUsage/DiskUsageNode.hpp>
#include <CleanupKit/DiskUsage/DiskUsageNodeMap.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

struct DiskUsageSnapshot {
  std::string rootPath;
  // A scan's snapshot always holds `rootPath`.
  DiskUsageNodeMap nodes;
  Clock::WallTime scannedAt;
  // Seconds of scan time.
  double elapsed = 0;

  // The node stored under `rootPath`; null when there is none. Valid while the snapshot lives
  // unchanged.
  [[nodiscard]] const DiskUsageNode* root() const;

  // Copies of the nodes listed as children of the node stored under `path` (taken as written,
  // not standardised), largest allocated size first, equal sizes in byte order of their paths.
  // Listed paths without a node are skipped; an unknown path gives nothing.
  [[nodiscard]] std::vector<DiskUsageNode> children(std::string_view path) const;

  // This snapshot with every node of `expanded` stored over it (added or replaced) and the
  // expanded scan's date; root path and elapsed time stay. Nothing is removed or recomputed, so
  // the ancestors of the rescanned folder keep their old figures.
  [[nodiscard]] DiskUsageSnapshot mergingExpandedSubtree(const DiskUsageSnapshot& expanded) const;

  // The part of this snapshot at and below the standardised `path`, rooted there, with the same
  // date and elapsed 0 (the whole snapshot unchanged when `path` is the root). Nothing when
  // there is no node at `path` or that node's walk was truncated, so the caller rescans.
  [[nodiscard]] std::optional<DiskUsageSnapshot> extractingSubtree(std::string_view path) const;

  friend bool operator==(const DiskUsageSnapshot&, const DiskUsageSnapshot&) = default;
};

}  // namespace corvane
