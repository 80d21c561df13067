#include <cerrno>

#include <CleanupKit/Model/CleanupEligibility.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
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
  // A scan step asks about many entries of one folder: within its memo the folder's rights are
  // read once, and each entry's status is the one the gate read when it judged the entry. Outside
  // one, every question reads the disk.
  const auto accessOf = [](const std::string& folder) {
    return *PathResolutionMemo::prepared<FileSystem::FolderAccess>(
        PathResolutionMemo::preparedKey("folder-access", {folder}),
        [&] { return FileSystem::folderAccess(folder); });
  };
  const std::string entry = Path::standardize(path);
  const PathResolutionMemo::Status status = PathResolutionMemo::linkStatus(entry);
  // A deletable entry's folder is writable and searchable, so it is writable.
  return FileSystem::isDeletable(
      entry, status.error == 0 ? std::optional(status.owner) : std::nullopt, accessOf);
}

}  // namespace corvane::CleanupEligibility
