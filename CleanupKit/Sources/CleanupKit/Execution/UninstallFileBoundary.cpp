#include <cerrno>
#include <fcntl.h>

#include <CleanupKit/Detail/BoundarySupport.hpp>
#include <CleanupKit/Detail/PathChecks.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::UninstallFileBoundary {
namespace {

using Detail::identityChanged;
using Detail::realPath;

}  // namespace

Identity Identity::of(const struct stat& status) {
  return Identity{status.st_dev, static_cast<std::uint64_t>(status.st_ino),
                  static_cast<std::uint16_t>(status.st_mode & S_IFMT),
                  static_cast<std::uint32_t>(status.st_uid)};
}

Outcome<UniqueFd> openDirectory(std::string_view path) {
  if (!corvane::Detail::isConfinedAbsolutePath(path)) {
    return Unexpected(Failure{std::string(Failure::boundaryFailed), std::string(path), std::nullopt,
                              "open_directory.path_validation"});
  }
  UniqueFd current(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!current) {
    return Unexpected(posixFailure(path, errno, "open_directory.root"));
  }
  for (const std::string& component : Path::components(path)) {
    if (component == "/") {
      continue;
    }
    UniqueFd next(::openat(current.get(), component.c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!next) {
      return Unexpected(posixFailure(path, errno, "open_directory.component"));
    }
    current = std::move(next);
  }
  return current;
}

Outcome<Snapshot> snapshot(std::string_view path) {
  if (!corvane::Detail::isConfinedAbsolutePath(path)) {
    return Unexpected(identityChanged(path));
  }
  const std::string standardized = Path::standardize(path);
  const std::string name = Path::lastComponent(standardized);
  if (standardized == "/" || name.empty()) {
    return Unexpected(identityChanged(path));
  }
  Outcome<std::string> parentPath = realPath(Path::deletingLastComponent(standardized));
  if (!parentPath) {
    return Unexpected(parentPath.error());
  }
  Outcome<UniqueFd> parent = openDirectory(*parentPath);
  if (!parent) {
    return Unexpected(parent.error());
  }
  struct stat parentStatus {};
  if (::fstat(parent->get(), &parentStatus) != 0) {
    return Unexpected(posixFailure(standardized, errno, "snapshot.parent_stat"));
  }
  struct stat itemStatus {};
  if (::fstatat(parent->get(), name.c_str(), &itemStatus, AT_SYMLINK_NOFOLLOW) != 0) {
    return Unexpected(posixFailure(standardized, errno, "snapshot.item_stat"));
  }
  return Snapshot{standardized, std::move(parentPath).value(), name, Identity::of(parentStatus),
                  Identity::of(itemStatus)};
}

Outcome<void> validate(const Snapshot& snapshot) {
  const Outcome<Snapshot> fresh = UninstallFileBoundary::snapshot(snapshot.path);
  if (!fresh) {
    return Unexpected(fresh.error());
  }
  if (fresh->parentPath != snapshot.parentPath || fresh->parent != snapshot.parent ||
      fresh->item != snapshot.item) {
    return Unexpected(identityChanged(snapshot.path, "validate.identity"));
  }
  return {};
}

}  // namespace corvane::UninstallFileBoundary
