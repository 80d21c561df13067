#include <cerrno>

#include <CleanupKit/Model/CleanupEligibility.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::CleanupEligibility {
namespace {

constexpr int examinedErrors = 5;

}  // namespace

CleanupFailureKind classify(const PlatformError& error) {
  const PlatformError* examined = &error;
  for (int level = 0; level < examinedErrors && examined != nullptr; ++level) {
    if (examined->domain == PlatformError::fileDomain) {
      switch (examined->code) {
        case PlatformError::fileWriteNoPermission:
        case PlatformError::fileReadNoPermission:
          return CleanupFailureKind::permissionDenied;
        case PlatformError::fileNoSuchFile:
        case PlatformError::fileReadNoSuchFile:
          return CleanupFailureKind::missing;
        default:
          break;
      }
    } else if (examined->domain == PlatformError::posixDomain) {
      if (examined->code == EACCES || examined->code == EPERM) {
        return CleanupFailureKind::permissionDenied;
      }
      if (examined->code == ENOENT) {
        return CleanupFailureKind::missing;
      }
    }
    examined = examined->underlying.get();
  }
  return CleanupFailureKind::unknown;
}

bool canMoveToTrash(std::string_view path) {
  const std::string location = Path::standardize(path);
  if (!FileSystem::isDeletable(location)) {
    return false;
  }
  return FileSystem::isWritable(Path::deletingLastComponent(location));
}

}  // namespace corvane::CleanupEligibility
