// Putting a moved item back: only into the very folder it was captured in, only while its former
// name is free, and never by replacing whatever appeared there meanwhile.
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>

#include <sys/stat.h>

#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/AITools/Detail/AIToolCleanupRun.hpp>
#include <PlatformKit/TrashInfoFile.hpp>

namespace corvane::AIToolCleanupExecutor::Detail {
namespace {

using UninstallFileBoundary::Identity;

UniqueFd openFolder(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
}

bool folderIs(const UniqueFd& folder, const Identity& expected) {
  struct stat status {};
  return folder && ::fstat(folder.get(), &status) == 0 && Identity::of(status) == expected;
}

bool entryIs(const UniqueFd& folder, const std::string& name, const Identity& expected) {
  struct stat status {};
  return ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         Identity::of(status) == expected;
}

bool entryIsFree(const UniqueFd& folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 &&
         errno == ENOENT;
}

}  // namespace

bool restore(const Moved& moved) {
  const UninstallFileBoundary::Snapshot& original = moved.resource.boundary;
  struct stat status {};
  if (::lstat(original.path.c_str(), &status) == 0 || errno != ENOENT ||
      !AIToolCleanupScanner::isPhysical(original.parentPath) ||
      !AIToolCleanupScanner::isPhysical(moved.destination)) {
    return false;
  }
  const auto inTrash = UninstallFileBoundary::snapshot(moved.destination);
  if (!inTrash || inTrash->item != original.item) {
    return false;
  }
  const UniqueFd trashFolder = openFolder(inTrash->parentPath);
  const UniqueFd homeFolder = openFolder(original.parentPath);
  if (!folderIs(homeFolder, original.parent) || !folderIs(trashFolder, inTrash->parent) ||
      !entryIs(trashFolder, inTrash->name, original.item) ||
      !entryIsFree(homeFolder, original.name)) {
    return false;
  }
  // No plain rename as a fallback: it would replace whatever took the name meanwhile.
  if (::renameat2(trashFolder.get(), inTrash->name.c_str(), homeFolder.get(), original.name.c_str(),
                  RENAME_NOREPLACE) != 0) {
    return false;
  }
  // The item is back whether or not its Trash record can be dropped.
  static_cast<void>(TrashInfoFile::removeFor(moved.destination));
  return true;
}

}  // namespace corvane::AIToolCleanupExecutor::Detail
