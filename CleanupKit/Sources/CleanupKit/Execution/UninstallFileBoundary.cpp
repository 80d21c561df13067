/*
 * Describes an item and its folder by file identity, working through descriptors so that no link
 * is followed on the way. `snapshot` resolves the parent folder, `openDirectory` opens it one
 * component at a time, and both identities are then read through that one descriptor. `validate`
 * later repeats the snapshot and compares, while `snapshotExpecting` compares with nodes the
 * caller has already captured. Failures come back as values that name the step.
 */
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

// `path` standardized, when it can name an item: absolute, without a NUL byte or a ".."
// component, and not "/".
Outcome<std::string> itemPath(std::string_view path) {
  if (!corvane::Detail::isConfinedAbsolutePath(path)) {
    return Unexpected(identityChanged(path));
  }
  std::string standardized = Path::standardize(path);
  if (standardized == "/" || Path::lastComponent(standardized).empty()) {
    return Unexpected(identityChanged(path));
  }
  return standardized;
}

// The item named by the last component of the standardized `path` in the folder at the
// physical `parentPath`, that folder opened without following links.
Outcome<Snapshot> snapshotIn(const std::string& path, std::string parentPath) {
  const std::string name = Path::lastComponent(path);
  // Opened once and kept for both reads below. If the folder is renamed or replaced in between,
  // the item is still looked up in the folder whose identity was taken.
  Outcome<UniqueFd> parent = openDirectory(parentPath);
  if (!parent) {
    return Unexpected(parent.error());
  }
  struct stat parentStatus {};
  if (::fstat(parent->get(), &parentStatus) != 0) {
    return Unexpected(posixFailure(path, errno, "snapshot.parent_stat"));
  }
  struct stat itemStatus {};
  // A link is described as the link itself, not as its target.
  if (::fstatat(parent->get(), name.c_str(), &itemStatus, AT_SYMLINK_NOFOLLOW) != 0) {
    return Unexpected(posixFailure(path, errno, "snapshot.item_stat"));
  }
  return Snapshot{path, std::move(parentPath), name, Identity::of(parentStatus),
                  Identity::of(itemStatus)};
}

}  // namespace

// The mask keeps only the file type: mode 0100644 becomes 0100000. A change of permissions
// therefore leaves the identity as it was, while a change of owner alters it.
Identity Identity::of(const struct stat& status) {
  return Identity{status.st_dev, static_cast<std::uint64_t>(status.st_ino),
                  static_cast<std::uint16_t>(status.st_mode & S_IFMT),
                  static_cast<std::uint32_t>(status.st_uid)};
}

// `O_NOFOLLOW` guards only the last component of a path, so a single `open` would still follow
// links further up. Opening "/home/u" as "/", then "home", then "u", each relative to the
// descriptor before it, applies the flag to every component. For "/" the root descriptor is
// returned.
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
    // `openat` ignores its folder when the name is absolute, and the root is already open.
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

// Links above the item are allowed in `path` because the parent is resolved first. A link put into
// the resolved path afterwards makes `openDirectory` fail.
Outcome<Snapshot> snapshot(std::string_view path) {
  Outcome<std::string> standardized = itemPath(path);
  if (!standardized) {
    return Unexpected(standardized.error());
  }
  Outcome<std::string> parentPath = realPath(Path::deletingLastComponent(*standardized));
  if (!parentPath) {
    return Unexpected(parentPath.error());
  }
  return snapshotIn(*standardized, std::move(parentPath).value());
}

// Expects `parentPath` to be physical already: it is not resolved here, and a link in it fails the
// call.
Outcome<Snapshot> snapshotExpecting(std::string_view path, const std::string& parentPath,
                                    const NodeStatIdentity& parent, const NodeStatIdentity& item) {
  Outcome<std::string> standardized = itemPath(path);
  if (!standardized) {
    return Unexpected(standardized.error());
  }
  Outcome<Snapshot> found = snapshotIn(*standardized, parentPath);
  if (!found) {
    return found;
  }
  // Compares only device, inode and type, the parts both identity types share; the owner is left
  // out.
  const auto isNode = [](const Identity& identity, const NodeStatIdentity& expected) {
    return identity.device == expected.device && identity.inode == expected.inode &&
           identity.kind == expected.fileType;
  };
  if (!isNode(found->parent, parent) || !isNode(found->item, item)) {
    return Unexpected(identityChanged(*standardized, "snapshot.expected"));
  }
  return found;
}

// Reads the disk again from the stored path, so the answer holds for the moment of the call and
// must be asked for again before a later step.
Outcome<void> validate(const Snapshot& snapshot) {
  const Outcome<Snapshot> fresh = UninstallFileBoundary::snapshot(snapshot.path);
  if (!fresh) {
    return Unexpected(fresh.error());
  }
  // The resolved parent path is compared too, so the same two nodes reached at a new location, as
  // after renaming a folder above them, do not pass.
  if (fresh->parentPath != snapshot.parentPath || fresh->parent != snapshot.parent ||
      fresh->item != snapshot.item) {
    return Unexpected(identityChanged(snapshot.path, "validate.identity"));
  }
  return {};
}

}  // namespace corvane::UninstallFileBoundary
