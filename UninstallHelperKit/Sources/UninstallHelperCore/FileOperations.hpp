// The helper's file engine: descriptor operations that never follow a symbolic link, re-check
// what a path leads to before relying on it again, and refuse folders whose owner, permissions
// or access list differ from what a root process may trust. The application checks (is this
// entry a bundle the helper may move) use the same operations. Stateless; every failure is an
// `UninstallCoreFailure`.
#pragma once

#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string_view>

#include <UninstallHelperCore/DirectoryHandle.hpp>
#include <UninstallHelperCore/TrustedUninstallContext.hpp>
#include <UninstallHelperCore/UninstallCoreFailure.hpp>
#include <UninstallHelperCore/UninstallFileIdentity.hpp>

namespace corvane::FileOperations {

// How every folder is opened: a link or a non-folder in its place fails.
inline constexpr int directoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether the folders above (and including) the one opened must be root's.
enum class Ancestors { unchecked, rootOwned };

// What `requireOwnerAndPermissions` demands beyond the owner and the missing write bits.
struct PermissionRule {
  bool exactPrivate = false;    // (mode & 0755) is exactly 0700
  bool rejectAllowACL = false;  // the access list grants nobody beyond owner, group and others
};

// An absolute path in normal form: it begins with "/", holds no NUL byte and no "//", ends with
// "/" only when it is "/", and has no "." or ".." component. "/" passes.
[[nodiscard]] bool isAbsoluteNormalized(std::string_view path);

// The open object belongs to `owner` and neither group nor others may write to it
// ("helper_directory_unsafe"; a failing fstat is "helper_stat_failed"); with `exactPrivate` its
// mode is exactly private to the owner. With `rejectAllowACL`, an access list
// ("system.posix_acl_access") that names a user or group or carries a mask is
// "helper_staging_acl_unsafe", and one that cannot be read or parsed
// "helper_staging_acl_unavailable"; no list passes. Set-id and sticky bits are not examined.
[[nodiscard]] CoreStatus requireOwnerAndPermissions(int descriptor, std::uint32_t owner,
                                                    PermissionRule rule);

// Opens the folder at `path` by walking it from "/" one component at a time without following a
// link: a path not in normal form is "helper_path_rejected"; a component that is missing, a link
// or not a folder is "helper_open_failed" with the errno of the refused open. With `rootOwned`
// every folder on the way, the last included, must be root's, writable by nobody else and free
// of allowing access-list entries.
[[nodiscard]] CoreExpected<DirectoryHandle> openDirectory(std::string_view path,
                                                          Ancestors ancestors);

// Opens the folder `name` inside `directory` ("helper_open_failed" with its errno).
[[nodiscard]] CoreExpected<DirectoryHandle> openChild(int directory, std::string_view name);

// The identity of the entry `name` in `directory`, a link taken as the link
// ("helper_stat_failed" with its errno).
[[nodiscard]] CoreExpected<UninstallFileIdentity> identity(int directory, std::string_view name);

// `path`, opened afresh, still leads to the folder `expected` ("helper_directory_binding_changed";
// failures of the walk pass through).
[[nodiscard]] CoreStatus requireBinding(std::string_view path,
                                        const UninstallFileIdentity& expected);

// Creates or checks the helper's folder under the context's staging anchor and its "staging"
// folder (each 0700 and the staging owner's; an existing one with other rights is refused, never
// repaired) and opens "staging". The anchor itself must be the staging owner's and writable by
// nobody else.
[[nodiscard]] CoreExpected<DirectoryHandle> prepareStaging(const TrustedUninstallContext& context);

// The entry `name` in `directory` is an application bundle the helper may move: a folder whose
// "Info.plist" (in "Contents", or at the top of the inner bundle a "WrappedBundle" link names
// inside "Wrapper") reads through descriptors, parses and names a bundle identifier that is
// neither a system one ("com.apple.") nor the product's own ("com.corvane.", "zir.oruziru.rod"
// and below), in any letter case. Failures: "helper_open_failed" for the entry itself, then
// "helper_application_metadata_unavailable", "helper_application_metadata_invalid" or
// "helper_protected_application".
[[nodiscard]] CoreStatus validateApplication(int directory, std::string_view name);

// Where an open object lies: its device and, where the kernel tells, its mount. A rename never
// crosses mounts, not even two mounts of one file system.
struct MountPlace {
  std::uint64_t device = 0;
  std::optional<std::uint64_t> mount;

  // The same device, and the same mount unless either is unknown.
  [[nodiscard]] bool isSameAs(const MountPlace& other) const {
    return device == other.device && (!mount || !other.mount || *mount == other.mount);
  }
};

// The place of the open object `descriptor` ("helper_stat_failed" with its errno).
[[nodiscard]] CoreExpected<MountPlace> mountPlace(int descriptor);

// Calls `visit` with each entry's name of the open folder `directory` but "." and "..", until
// `visit` fails. The listing reads through a descriptor of its own, so `directory` keeps serving
// the *at calls of `visit`. A listing that cannot be read is `code` with its errno.
[[nodiscard]] CoreStatus forEachEntry(int directory, std::string_view code,
                                      const std::function<CoreStatus(const char* name)>& visit);

// fsync of an open folder, failing with `code` and its errno.
[[nodiscard]] CoreStatus syncDirectory(int descriptor, std::string_view code);

}  // namespace corvane::FileOperations
