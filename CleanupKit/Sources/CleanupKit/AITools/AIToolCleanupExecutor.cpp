#include <unistd.h>

#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>

namespace corvane::AIToolCleanupExecutor {

bool resourceStillMatches(const AIResource& resource) {
  if (!UninstallFileBoundary::validate(resource.boundary) ||
      !AIToolCleanupScanner::isPhysical(resource.path) ||
      resource.boundary.item.owner != static_cast<std::uint32_t>(::getuid())) {
    return false;
  }
  const auto fresh = AIResource::capture(resource.path, resource.bytes);
  return fresh && fresh->identity == resource.identity && fresh->modifiedAt == resource.modifiedAt;
}

}  // namespace corvane::AIToolCleanupExecutor
