/*
 * Derives a node's name from its path on every call, storing nothing.
 */
#include <CleanupKit/DiskUsage/DiskUsageNode.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

std::string DiskUsageNode::name() const {
  return Path::lastComponent(path);
}

}  // namespace corvane
