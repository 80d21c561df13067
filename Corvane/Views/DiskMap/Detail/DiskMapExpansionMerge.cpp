#include "Views/DiskMap/Detail/DiskMapExpansionMerge.hpp"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace corvane::DiskMapExpansionMerge {

DiskUsageSnapshot merged(const DiskUsageSnapshot& shown, const DiskUsageSnapshot& expanded) {
  DiskUsageSnapshot result = shown;
  result.scannedAt = expanded.scannedAt;
  for (const auto& [path, node] : expanded.nodes) {
    const auto existing = result.nodes.find(path);
    if (existing == result.nodes.end()) {
      result.nodes.emplace(path, node);
      continue;
    }
    DiskUsageNode& kept = existing->second;
    if (!node.hasTruncatedWalk() || kept.hasTruncatedWalk()) {
      kept = node;
      continue;
    }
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
