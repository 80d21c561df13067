/*
 * Records a file system item so that it can be recognised later. Capture takes the boundary's
 * snapshot first, then reads the status of the snapshot's path and requires both to show the same
 * item before filling the record. The later check hands the stored snapshot back to the boundary.
 */
#include <cerrno>
#include <chrono>

#include <sys/stat.h>

#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/Detail/BoundarySupport.hpp>

namespace corvane {
namespace {

// Seconds and nanoseconds are added before the cast, so 10 s and 500,000,000 ns become 10.5 s.
// Anything finer than the clock's own unit is cut off.
Clock::WallTime modificationTime(const struct stat& status) {
  const auto sinceEpoch = std::chrono::seconds(status.st_mtim.tv_sec) +
                          std::chrono::nanoseconds(status.st_mtim.tv_nsec);
  return Clock::WallTime(std::chrono::duration_cast<Clock::WallTime::duration>(sinceEpoch));
}

std::string identityText(const UninstallFileBoundary::Identity& identity) {
  return std::to_string(identity.device) + ":" + std::to_string(identity.inode) + ":" +
         std::to_string(identity.kind);
}

}  // namespace

Expected<AIResource, AIResourceCaptureFailure> AIResource::capture(std::string_view path,
                                                                   std::uint64_t bytes) {
  UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot> snapshot =
      UninstallFileBoundary::snapshot(path);
  if (!snapshot) {
    return Unexpected(AIResourceCaptureFailure(std::move(snapshot).error()));
  }
  struct stat status {};
  if (::lstat(snapshot->path.c_str(), &status) != 0) {
    return Unexpected(AIResourceCaptureFailure(PlatformError::posix(errno, "lstat")));
  }
  // lstat reports the link itself, so a link is refused here instead of being recorded as its
  // target.
  if (S_ISLNK(status.st_mode)) {
    return Unexpected(AIResourceCaptureFailure(AIResourceError::invalidPath));
  }
  const UninstallFileBoundary::Identity read = UninstallFileBoundary::Identity::of(status);
  if (read != snapshot->item) {
    return Unexpected(AIResourceCaptureFailure(
        UninstallFileBoundary::Detail::identityChanged(snapshot->path, "capture.identity")));
  }
  AIResource resource;
  resource.path = snapshot->path;
  resource.bytes = bytes;
  resource.modifiedAt = modificationTime(status);
  resource.identity = identityText(snapshot->item);
  // The snapshot is moved last because the lines above still read its path and item.
  resource.boundary = std::move(snapshot).value();
  return resource;
}

bool AIResource::stillMatches() const {
  return UninstallFileBoundary::validate(boundary).hasValue();
}

}  // namespace corvane
