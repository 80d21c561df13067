/*
 * Changes the owner and mode of a whole folder tree, depth first, through open descriptors. The
 * entry function opens the top, compares its identity with the expected one, records its mount and
 * starts the recursion, which carries owner and mount down unchanged. An entry is first looked at
 * by name, then opened and checked on its descriptor, and the changes go through that descriptor.
 * The first failure ends the walk, and what was changed before it stays changed.
 */
#include <cerrno>
#include <string>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperCore/Detail/TrashHandOver.hpp>
#include <UninstallHelperCore/FileOperations.hpp>

namespace corvane::Detail {
namespace {

using FileOperations::MountPlace;

// Each level holds two descriptors; application folders nest a few dozen levels at most.
constexpr int maximumDepth = 128;
constexpr mode_t permissionBits = 0777;
constexpr mode_t ownerAll = 0700;

Unexpected<UninstallCoreFailure> failed(int errorNumber) {
  return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::handOverFailed, errorNumber));
}

struct Walk {
  MountPlace place;  // of the tree's top: what lies on another mount is not walked
  FileOwner owner;
};

bool isOnTreeMount(int descriptor, const Walk& walk) {
  const CoreExpected<MountPlace> place = FileOperations::mountPlace(descriptor);
  return place && place->isSameAs(walk.place);
}

// The regular file `name` in `folder`, when it has no other name and lies on the tree's mount.
CoreStatus handOverFile(int folder, const char* name, const Walk& walk) {
  const UniqueFd file(
      ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file) {
    return failed(errno);
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return failed(errno);
  }
  // The caller's look went by name, and the entry may have been replaced since, so type and link
  // count are tested again on the open file.
  if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || !isOnTreeMount(file.get(), walk)) {
    return {};
  }
  // The mode comes from the fstat before the change of owner, so 04755 ends as 0755.
  if (::fchown(file.get(), walk.owner.user, walk.owner.group) != 0 ||
      ::fchmod(file.get(), status.st_mode & permissionBits) != 0) {
    return failed(errno);
  }
  return {};
}

CoreStatus handOverFolder(int folder, const struct stat& status, const Walk& walk, int depth) {
  // The top counts as depth 0, so a folder at depth 128 is still walked and one at 129 fails.
  if (depth > maximumDepth) {
    return failed(ELOOP);
  }
  const CoreStatus children = FileOperations::forEachEntry(
      folder, UninstallCoreFailure::handOverFailed, [&](const char* name) -> CoreStatus {
        struct stat child {};
        if (::fstatat(folder, name, &child, AT_SYMLINK_NOFOLLOW) != 0) {
          return failed(errno);
        }
        if (S_ISREG(child.st_mode) && child.st_nlink == 1) {
          return handOverFile(folder, name, walk);
        }
        if (!S_ISDIR(child.st_mode)) {
          return {};
        }
        // The mode applied later is taken from the opened folder, not from the look by name.
        const UniqueFd inner(::openat(folder, name, FileOperations::directoryFlags));
        struct stat opened {};
        if (!inner || ::fstat(inner.get(), &opened) != 0) {
          return failed(errno);
        }
        // A folder on another mount counts as success, so the walk goes on with its siblings.
        return isOnTreeMount(inner.get(), walk)
                   ? handOverFolder(inner.get(), opened, walk, depth + 1)
                   : CoreStatus{};
      });
  if (!children) {
    return children;
  }
  // Runs only once all children succeeded. A folder of mode 02555 becomes 0755: the mask drops
  // set-id, then the owner's bits are added.
  if (::fchown(folder, walk.owner.user, walk.owner.group) != 0 ||
      ::fchmod(folder, (status.st_mode & permissionBits) | ownerAll) != 0) {
    return failed(errno);
  }
  return {};
}

}  // namespace

CoreStatus handOverTree(const DirectoryHandle& trash, std::string_view name,
                        const UninstallFileIdentity& expected, FileOwner owner) {
  CoreExpected<DirectoryHandle> top = FileOperations::openChild(trash.fd(), name);
  if (!top) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::commitDestinationChanged));
  }
  struct stat status {};
  if (::fstat(top->fd(), &status) != 0) {
    return failed(errno);
  }
  if (UninstallFileIdentity::of(status) != expected) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::commitDestinationChanged));
  }
  const CoreExpected<MountPlace> place = FileOperations::mountPlace(top->fd());
  if (!place) {
    // The errno is kept, but the code is replaced, since `mountPlace` reports its failures as a
    // failed stat.
    return Unexpected(UninstallCoreFailure{std::string(UninstallCoreFailure::handOverFailed),
                                           place.error().errorNumber});
  }
  return handOverFolder(top->fd(), status, Walk{*place, owner}, 0);
}

}  // namespace corvane::Detail
