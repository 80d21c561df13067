#include <algorithm>

#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

const DiskUsageNode* DiskUsageSnapshot::root() const {
  const auto found = nodes.find(rootPath);
  return found == nodes.end() ? nullptr : &found->second;
}

std::vector<DiskUsageNode> DiskUsageSnapshot::children(std::string_view path) const {
  const auto parent = nodes.find(path);
  if (parent == nodes.end()) {
    return {};
  }
  std::vector<DiskUsageNode> found;
  found.reserve(parent->second.children.size());
  for (const std::string& childPath : parent->second.children) {
    if (const auto child = nodes.find(childPath); child != nodes.end()) {
      found.push_back(child->second);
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
  for (const auto& [path, node] : expanded.nodes) {
    merged.nodes.insert_or_assign(path, node);
  }
  return merged;
}

std::optional<DiskUsageSnapshot> DiskUsageSnapshot::extractingSubtree(std::string_view path) const {
  const std::string subtreeRoot = Path::standardize(path);
  const auto found = nodes.find(subtreeRoot);
  if (found == nodes.end() || found->second.hasTruncatedWalk()) {
    return std::nullopt;
  }
  if (subtreeRoot == rootPath) {
    return *this;
  }
  const std::string prefix = subtreeRoot == "/" ? "/" : subtreeRoot + "/";
  DiskUsageSnapshot subtree{subtreeRoot, {}, scannedAt, 0};
  subtree.nodes.reserve(std::min<std::size_t>(nodes.size(), 65'536));
  for (const auto& [key, node] : nodes) {
    if (key == subtreeRoot || key.starts_with(prefix)) {
      subtree.nodes.emplace(key, node);
    }
  }
  return subtree;
}

}  // namespace corvane
