#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include <CleanupKit/Detail/DirectoryStream.hpp>
#include <CleanupKit/Execution/TrashExecutorRemoval.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/TrashInfoFile.hpp>

namespace corvane::TrashExecutorRemoval {
namespace {

Status failure(int errorNumber, std::string_view operation) {
  return Unexpected(PlatformError::posix(errorNumber, operation));
}

bool isDotEntry(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Empties the folder `name` in `parent` (whose node is `expected`) and removes it. Every entry is
// read and opened relative to its folder without following links.
Status removeFolder(int parent, const char* name, const NodeStatIdentity& expected) {
  UniqueFd folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    return failure(errno, "openat");
  }
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) {
    return failure(errno, "fstat");
  }
  if (NodeStatIdentity::of(status) != expected) {
    return failure(ESTALE, "openat");
  }
  std::optional<Detail::DirectoryStream> stream = Detail::DirectoryStream::adopt(std::move(folder));
  if (!stream) {
    return failure(errno, "fdopendir");
  }
  // Removing entries while reading the stream may skip some; read again until a pass is clean.
  for (bool removedAny = true; removedAny;) {
    removedAny = false;
    stream->rewind();
    while (const dirent* entry = stream->next()) {
      if (isDotEntry(entry->d_name)) {
        continue;
      }
      struct stat child {};
      if (::fstatat(stream->descriptor(), entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0) {
        return failure(errno, "fstatat");
      }
      if (S_ISDIR(child.st_mode)) {
        if (child.st_dev != expected.device) {
          return failure(EXDEV, "fstatat");
        }
        if (Status removed =
                removeFolder(stream->descriptor(), entry->d_name, NodeStatIdentity::of(child));
            !removed) {
          return removed;
        }
      } else if (::unlinkat(stream->descriptor(), entry->d_name, 0) != 0) {
        return failure(errno, "unlinkat");
      }
      removedAny = true;
    }
    if (errno != 0) {
      return failure(errno, "readdir");
    }
  }
  if (::unlinkat(parent, name, AT_REMOVEDIR) != 0) {
    return failure(errno, "unlinkat");
  }
  return {};
}

}  // namespace

Status removeForGood(const ExecutionIdentitySnapshot& item) {
  UninstallFileBoundary::Outcome<UniqueFd> folder =
      UninstallFileBoundary::openDirectory(item.physicalParentPath);
  if (!folder) {
    return failure(folder.error().errorNumber.value_or(ESTALE), "open_directory");
  }
  struct stat status {};
  if (::fstat(folder->get(), &status) != 0) {
    return failure(errno, "fstat");
  }
  if (item.physicalAncestors.empty() ||
      NodeStatIdentity::of(status) != item.physicalAncestors.back()) {
    return failure(ESTALE, "open_directory");
  }
  const std::string name = Path::lastComponent(item.standardizedPath);
  struct stat target {};
  if (::fstatat(folder->get(), name.c_str(), &target, AT_SYMLINK_NOFOLLOW) != 0) {
    return failure(errno, "fstatat");
  }
  if (NodeStatIdentity::of(target) != item.target) {
    return failure(ESTALE, "fstatat");
  }
  if (S_ISDIR(target.st_mode)) {
    if (Status removed = removeFolder(folder->get(), name.c_str(), item.target); !removed) {
      return removed;
    }
  } else if (::unlinkat(folder->get(), name.c_str(), 0) != 0) {
    return failure(errno, "unlinkat");
  }
  // The item is gone; a record that outlives it would only show a broken entry in the Trash.
  static_cast<void>(TrashInfoFile::removeFor(item.physicalPath()));
  return {};
}

}  // namespace corvane::TrashExecutorRemoval
