// Walking paths by descriptors, identities and binding checks.
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <memory>
#include <string>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <UninstallHelperCore/FileOperations.hpp>

namespace corvane::FileOperations {
namespace {

constexpr std::uint32_t rootUser = 0;
constexpr PermissionRule rootOwnedRule{.exactPrivate = false, .rejectAllowACL = true};

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};

// With `unchecked` this succeeds without looking at the folder, so `openDirectory` can call it
// after every open.
CoreStatus requireRootOwnedIf(Ancestors ancestors, const DirectoryHandle& folder) {
  if (ancestors == Ancestors::unchecked) {
    return {};
  }
  return requireOwnerAndPermissions(folder.fd(), rootUser, rootOwnedRule);
}

}  // namespace

bool isAbsoluteNormalized(std::string_view path) {
  // A NUL must be refused here because components are later passed as C strings, which would end
  // at it.
  if (!path.starts_with('/') || path.find('\0') != std::string_view::npos ||
      path.find("//") != std::string_view::npos) {
    return false;
  }
  if (path == "/") {
    return true;
  }
  if (path.ends_with('/')) {
    return false;
  }
  // For "/a/b" the components are [1,2) and [3,4); `start` then becomes 5, past the size of 4, and
  // the loop ends. `std::min` turns the npos after the last component into the path's size.
  std::size_t start = 1;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    if (component == "." || component == "..") {
      return false;
    }
    start = end + 1;
  }
  return true;
}

// O_NOFOLLOW guards only the last component of what openat is given, so `name` has to be a single
// component for the no-link rule to hold.
CoreExpected<DirectoryHandle> openChild(int directory, std::string_view name) {
  // The temporary string supplies the terminating NUL that a string_view need not have, and lives
  // until openat returns.
  UniqueFd child(::openat(directory, std::string(name).c_str(), directoryFlags));
  if (!child) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::openFailed, errno));
  }
  return DirectoryHandle(std::move(child));
}

CoreExpected<DirectoryHandle> openDirectory(std::string_view path, Ancestors ancestors) {
  if (!isAbsoluteNormalized(path)) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::pathRejected));
  }
  UniqueFd root(::open("/", directoryFlags));
  if (!root) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::openFailed, errno));
  }
  DirectoryHandle current(std::move(root));
  if (CoreStatus safe = requireRootOwnedIf(ancestors, current); !safe) {
    return Unexpected(safe.error());
  }
  // For "/" the size is 1, so the loop never runs and the root folder itself is returned.
  std::size_t start = 1;
  while (start < path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    CoreExpected<DirectoryHandle> next = openChild(current.fd(), path.substr(start, end - start));
    if (!next) {
      return Unexpected(next.error());
    }
    // The child is opened relative to its parent before the parent's handle is replaced, so the
    // walk needs no more than two folders open at a time.
    current = std::move(next).value();
    if (CoreStatus safe = requireRootOwnedIf(ancestors, current); !safe) {
      return Unexpected(safe.error());
    }
    start = end + 1;
  }
  return current;
}

CoreExpected<UninstallFileIdentity> identity(int directory, std::string_view name) {
  struct stat status {};
  if (::fstatat(directory, std::string(name).c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::statFailed, errno));
  }
  return UninstallFileIdentity::of(status);
}

// Compares identities only: the walk runs with `unchecked`, so owners and permissions on the way
// are not tested here.
CoreStatus requireBinding(std::string_view path, const UninstallFileIdentity& expected) {
  const CoreExpected<DirectoryHandle> folder = openDirectory(path, Ancestors::unchecked);
  if (!folder) {
    return Unexpected(folder.error());
  }
  const CoreExpected<UninstallFileIdentity> current = folder->identity();
  if (!current) {
    return Unexpected(current.error());
  }
  if (*current != expected) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::directoryBindingChanged));
  }
  return {};
}

CoreExpected<MountPlace> mountPlace(int descriptor) {
  struct statx status {};
  // The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself.
  if (::statx(descriptor, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &status) != 0) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::statFailed, errno));
  }
  MountPlace place{static_cast<std::uint64_t>(makedev(status.stx_dev_major, status.stx_dev_minor)),
                   std::nullopt};
  // The kernel sets this bit only when it filled in the mount. Otherwise `mount` stays empty and
  // `isSameAs` compares devices alone.
  if ((status.stx_mask & STATX_MNT_ID) != 0) {
    place.mount = status.stx_mnt_id;
  }
  return place;
}

CoreStatus forEachEntry(int directory, std::string_view code,
                        const std::function<CoreStatus(const char* name)>& visit) {
  // Opening "." gives a listing with a read position of its own; a dup would share the position
  // with `directory`.
  const int listingFd = ::openat(directory, ".", directoryFlags);
  if (listingFd < 0) {
    return Unexpected(UninstallCoreFailure::posix(code, errno));
  }
  const std::unique_ptr<DIR, DirectoryCloser> listing(::fdopendir(listingFd));
  // fdopendir takes over the descriptor only on success, so a failure leaves it to be closed here.
  // The errno is saved first because close may change it.
  if (!listing) {
    const int error = errno;
    ::close(listingFd);
    return Unexpected(UninstallCoreFailure::posix(code, error));
  }
  // readdir returns null both at the end and on an error, and only errno tells them apart, so it
  // must be zero before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      // The name lies in the stream's own storage and may be overwritten by the next readdir, so
      // `visit` must not keep the pointer.
      if (CoreStatus visited = visit(entry->d_name); !visited) {
        return visited;
      }
    }
    // `visit` may succeed and still leave errno set, which would make the normal end of the
    // listing look like a failure.
    errno = 0;
  }
  if (errno != 0) {
    return Unexpected(UninstallCoreFailure::posix(code, errno));
  }
  return {};
}

CoreStatus syncDirectory(int descriptor, std::string_view code) {
  if (::fsync(descriptor) != 0) {
    return Unexpected(UninstallCoreFailure::posix(code, errno));
  }
  return {};
}

}  // namespace corvane::FileOperations
