/*
 * Copies the shown map, then folds the rescan in node by node, choosing for each path between
 * adding, replacing and extending.
 */
#include "Views/DiskMap/Detail/DiskMapExpansionMerge.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace corvane::DiskMapExpansionMerge {

DiskUsageSnapshot merged(const DiskUsageSnapshot& shown, const DiskUsageSnapshot& expanded) {
  DiskUsageSnapshot result = shown;
  result.scannedAt = expanded.scannedAt;
  for (const DiskUsageNode& node : expanded.nodes) {
    DiskUsageNode* existing = result.nodes.find(node.path);
    if (existing == nullptr) {
      result.nodes.insertOrAssign(node);
      continue;
    }
    DiskUsageNode& kept = *existing;
    // Past this test only a truncated rescan of a completely walked node remains.
    if (!node.hasTruncatedWalk() || kept.hasTruncatedWalk()) {
      kept = node;
      continue;
    }
    // Seeded with the present children so that shared paths aren't listed twice: a, b joined with
    // b, c gives a, b, c.
    std::unordered_set<std::string> listed(kept.children.begin(), kept.children.end());
    for (const std::string& child : node.children) {
      if (listed.insert(child).second) {
        kept.children.push_back(child);
      }
    }
    kept.hasOmittedSmallChildren = kept.hasOmittedSmallChildren && node.hasOmittedSmallChildren;
  }
  return result;
}

}  // namespace corvane::DiskMapExpansionMerge
