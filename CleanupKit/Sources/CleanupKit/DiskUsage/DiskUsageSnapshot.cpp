/*
 * Reads, combines and cuts scan results held as a flat map of nodes keyed by full path. Parents
 * name their children by path, so each step to a child is another lookup. Merging and extracting
 * build new snapshots and leave this one as it was.
 */
#include <algorithm>

#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

const DiskUsageNode* DiskUsageSnapshot::root() const {
  return nodes.find(rootPath);
}

std::vector<DiskUsageNode> DiskUsageSnapshot::children(std::string_view path) const {
  const DiskUsageNode* parent = nodes.find(path);
  if (parent == nullptr) {
    return {};
  }
  std::vector<DiskUsageNode> found;
  found.reserve(parent->children.size());
  for (const std::string& childPath : parent->children) {
    if (const DiskUsageNode* child = nodes.find(childPath)) {
      found.push_back(*child);
    }
  }
  // Byte order equals the order of Unicode scalars for composed (NFC) names.
  std::stable_sort(found.begin(), found.end(), [](const DiskUsageNode& a, const DiskUsageNode& b) {
    if (a.allocatedBytes != b.allocatedBytes) {
      return a.allocatedBytes > b.allocatedBytes;
    }
    return a.path < b.path;
  });
  return found;
}

DiskUsageSnapshot DiskUsageSnapshot::mergingExpandedSubtree(
    const DiskUsageSnapshot& expanded) const {
  DiskUsageSnapshot merged{rootPath, nodes, expanded.scannedAt, elapsed};
  merged.nodes.reserve(nodes.size() + expanded.nodes.size());
  // Stored after the copy of this snapshot's nodes, so the newer scan wins where both hold a path.
  for (const DiskUsageNode& node : expanded.nodes) {
    merged.nodes.insertOrAssign(node);
  }
  return merged;
}

std::optional<DiskUsageSnapshot> DiskUsageSnapshot::extractingSubtree(std::string_view path) const {
  const std::string subtreeRoot = Path::standardize(path);
  const DiskUsageNode* found = nodes.find(subtreeRoot);
  // Figures from a truncated walk are too small to reuse as a finished scan.
  if (found == nullptr || found->hasTruncatedWalk()) {
    return std::nullopt;
  }
  if (subtreeRoot == rootPath) {
    return *this;
  }
  // The added slash keeps "/a/bc" out of the subtree of "/a/b". The root already ends in one, and
  // "//" would match no path.
  const std::string prefix = subtreeRoot == "/" ? "/" : subtreeRoot + "/";
  DiskUsageSnapshot subtree{subtreeRoot, {}, scannedAt, 0};
  std::vector<DiskUsageNode> kept;
  for (const DiskUsageNode& node : nodes) {
    if (node.path == subtreeRoot || node.path.starts_with(prefix)) {
      kept.push_back(node);
    }
  }
  subtree.nodes.adopt(std::move(kept));
  return subtree;
}

}  // namespace corvane
