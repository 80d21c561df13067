// The descriptor-based layer under every destructive path: it records the identity of an item
// and its folder, checks later that nothing was swapped in between, and moves the item into a
// Trash folder with one rename between open folder descriptors. No step follows a symbolic link
// inside the path it walks, so an item cannot be redirected elsewhere between check and move.
// Stateless; every function may run on any thread and closes every descriptor it opened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

#include <CleanupKit/Execution/NodeStatIdentity.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/Hashing.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::UninstallFileBoundary {

// The identity of one file-system node.
struct Identity {
  dev_t device = 0;
  std::uint64_t inode = 0;
  std::uint16_t kind = 0;  // the file type bits of the mode (S_IFMT)
  std::uint32_t owner = 0;

  [[nodiscard]] static Identity of(const struct stat& status);
  friend bool operator==(const Identity&, const Identity&) = default;
};

// The identity of one item and its folder at one moment.
struct Snapshot {
  std::string path;        // standardized, links untouched
  std::string parentPath;  // the folder with every link resolved
  std::string name;        // the last component of `path`
  Identity parent;
  Identity item;  // the item itself; a link is recorded as the link

  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Why a boundary step refused or failed. Other destructive paths raise it with codes of their
// own too.
struct Failure {
  static constexpr std::string_view identityChanged = "uninstall_identity_changed";
  static constexpr std::string_view trashUnsafe = "uninstall_trash_unsafe";
  static constexpr std::string_view crossVolume = "uninstall_cross_volume";
  static constexpr std::string_view boundaryFailed = "uninstall_boundary_failed";
  static constexpr std::string_view missing = "uninstall_missing";
  static constexpr std::string_view permissionDenied = "uninstall_permission_denied";
  static constexpr std::string_view operationNotPermitted = "uninstall_operation_not_permitted";
  static constexpr std::string_view locked = "uninstall_locked";
  static constexpr std::string_view diskFull = "uninstall_disk_full";
  static constexpr std::string_view readOnly = "uninstall_read_only";

  std::string code;
  std::string path;
  std::optional<int> errorNumber;        // compare with the symbolic names (EACCES)
  std::optional<std::string> operation;  // the failing step, e.g. "renameatx_np"

  // code + ":" + path, the form that failure texts are looked up by.
  [[nodiscard]] std::string description() const { return code + ":" + path; }
  friend bool operator==(const Failure&, const Failure&) = default;
};

template <typename T>
using Outcome = Expected<T, Failure>;

// Opens the absolute folder `path` by walking it from "/" one component at a time without
// following any link. A path that is relative, holds a NUL byte or a ".." component is refused
// ("uninstall_boundary_failed", "open_directory.path_validation"); a component that is a link
// fails with ELOOP and one that is no folder with ENOTDIR ("open_directory.component").
[[nodiscard]] Outcome<UniqueFd> openDirectory(std::string_view path);

// Records the item at `path`: its folder resolved and opened by `openDirectory`, the item read
// relative to it without following a final link. A relative path, a NUL byte, a ".." component
// or "/" itself fail with "uninstall_identity_changed" and no errno; a missing item with
// "uninstall_missing" ("snapshot.item_stat").
[[nodiscard]] Outcome<Snapshot> snapshot(std::string_view path);

// Records the item at `path` as an earlier check saw it: its folder opened along the physical
// `parentPath` by `openDirectory`, and the folder and the item (read relative to it without
// following a final link) still the nodes `parent` and `item` (device, inode, kind); otherwise
// "uninstall_identity_changed" ("snapshot.expected"). Nothing is resolved again here, so what was
// checked is what a later `move` renames.
[[nodiscard]] Outcome<Snapshot> snapshotExpecting(std::string_view path,
                                                  const std::string& parentPath,
                                                  const NodeStatIdentity& parent,
                                                  const NodeStatIdentity& item);

// A fresh snapshot of the same path has the same resolved folder and the same folder and item
// identities; otherwise "uninstall_identity_changed" ("validate.identity"), or the fresh
// snapshot's own failure.
[[nodiscard]] Outcome<void> validate(const Snapshot& snapshot);

// The Trash folder for the snapshot's item, created when missing: the home Trash of `context`
// (its data folder's "Trash/files") for an item on that folder's volume, else the per-volume
// Trash of the item's volume. The home folder must belong to the user and not be writable by
// group or others ("uninstall_trash_unsafe").
[[nodiscard]] Outcome<std::string> defaultTrashPath(const Snapshot& snapshot,
                                                    const PlatformContext& context);

// Moves the snapshotted item into `trashDirectory` (absent: `defaultTrashPath`) and answers its
// new path there. The item and its folder must still be the snapshotted ones, and the Trash
// folder must be reachable without links, belong to the user, be writable by no one else and lie
// on the item's volume ("uninstall_cross_volume", "move.trash_device"): items never cross
// volumes. The rename never replaces an entry: on a clash the item arrives as NAME.UUID (99
// tries). In a freedesktop Trash folder ("…/files") an info file under the final name records
// the original path and local deletion time for Trash clients; it is written just before the
// rename and removed again when the rename fails. A failed move leaves the item where it was.
[[nodiscard]] Outcome<std::string> move(const Snapshot& snapshot,
                                        const std::optional<std::string>& trashDirectory,
                                        const PlatformContext& context);

// The failure for an error number: EPERM "uninstall_operation_not_permitted", ENOENT
// "uninstall_missing", EACCES "uninstall_permission_denied", EBUSY and ETXTBSY
// "uninstall_locked", EXDEV "uninstall_cross_volume", ENOSPC and EDQUOT "uninstall_disk_full",
// EROFS "uninstall_read_only", anything else "uninstall_boundary_failed".
[[nodiscard]] Failure posixFailure(std::string_view path, int errorNumber,
                                   std::string_view operation);

// The failure for a platform error: the first POSIX error among it and its underlying errors (8
// at most) decides as `posixFailure`; without one, the deepest known file-layer code (missing,
// no permission, out of space, read-only volume) decides, without an errno; else
// "uninstall_boundary_failed".
[[nodiscard]] Failure fileSystemFailure(const PlatformError& error, std::string_view path,
                                        std::string_view operation);

}  // namespace corvane::UninstallFileBoundary

template <>
struct std::hash<corvane::UninstallFileBoundary::Identity> {
  std::size_t operator()(const corvane::UninstallFileBoundary::Identity& identity) const {
    std::size_t seed = 0;
    corvane::hashCombine(seed, identity.device);
    corvane::hashCombine(seed, identity.inode);
    corvane::hashCombine(seed, identity.kind);
    corvane::hashCombine(seed, identity.owner);
    return seed;
  }
};

template <>
struct std::hash<corvane::UninstallFileBoundary::Snapshot> {
  std::size_t operator()(const corvane::UninstallFileBoundary::Snapshot& snapshot) const {
    std::size_t seed = 0;
    corvane::hashCombine(seed, snapshot.path);
    corvane::hashCombine(seed, snapshot.parentPath);
    corvane::hashCombine(seed, snapshot.name);
    corvane::hashCombine(seed, snapshot.parent);
    corvane::hashCombine(seed, snapshot.item);
    return seed;
  }
};
