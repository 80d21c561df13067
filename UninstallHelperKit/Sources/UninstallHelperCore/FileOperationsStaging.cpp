// The helper's own folders under the staging anchor.
#include <cerrno>
#include <string>

#include <sys/stat.h>

#include <UninstallHelperCore/FileOperations.hpp>

namespace corvane::FileOperations {
namespace {

constexpr std::string_view stagingName = "staging";
constexpr PermissionRule privateRule{.exactPrivate = true, .rejectAllowACL = true};

// The private folder `name` in `parent`, created 0700 when missing (and the creation made
// durable), checked as private to `owner` either way.
CoreExpected<DirectoryHandle> createOrOpenPrivate(const DirectoryHandle& parent,
                                                  std::string_view name, std::uint32_t owner) {
  const std::string entry(name);
  // Creating first and accepting EEXIST needs no separate look beforehand, which could be outdated
  // by the time of the mkdirat. The parent is synced because the new entry is recorded there.
  if (::mkdirat(parent.fd(), entry.c_str(), 0700) == 0) {
    if (CoreStatus synced = syncDirectory(parent.fd(), UninstallCoreFailure::directorySyncFailed);
        !synced) {
      return Unexpected(synced.error());
    }
  } else if (errno != EEXIST) {
    return Unexpected(
        UninstallCoreFailure::posix(UninstallCoreFailure::stagingCreateFailed, errno));
  }
  // EEXIST is also reported for a file or a link of this name, and this open refuses both. A
  // folder just created is checked too, so the process must create folders as `owner`.
  CoreExpected<DirectoryHandle> folder = openChild(parent.fd(), name);
  if (!folder) {
    return Unexpected(folder.error());
  }
  if (CoreStatus safe = requireOwnerAndPermissions(folder->fd(), owner, privateRule); !safe) {
    return Unexpected(safe.error());
  }
  return folder;
}

}  // namespace

CoreExpected<DirectoryHandle> prepareStaging(const TrustedUninstallContext& context) {
  // With `rootOwned` the walk already demands that the anchor be root's, so the next check can
  // pass only if the staging owner is root too.
  const CoreExpected<DirectoryHandle> anchor =
      openDirectory(context.stagingAnchor,
                    context.requireRootAncestors ? Ancestors::rootOwned : Ancestors::unchecked);
  if (!anchor) {
    return Unexpected(anchor.error());
  }
  // The anchor need not be private: 0755 passes here, but not for the two folders below it.
  if (CoreStatus safe = requireOwnerAndPermissions(anchor->fd(), context.stagingOwner,
                                                   {.exactPrivate = false, .rejectAllowACL = true});
      !safe) {
    return Unexpected(safe.error());
  }
  const CoreExpected<DirectoryHandle> service =
      createOrOpenPrivate(*anchor, context.stagingFolderName(), context.stagingOwner);
  if (!service) {
    return Unexpected(service.error());
  }
  // The returned handle has its own descriptor and stays usable when the two parent handles close
  // on return.
  return createOrOpenPrivate(*service, stagingName, context.stagingOwner);
}

}  // namespace corvane::FileOperations
