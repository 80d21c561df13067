/*
 * Runs a move into the Trash in stages and folds errors into failure records. The ordinary step
 * goes first, and only a permission refusal leads on to the attribute check and, if the caller
 * gave one, the recycle step. Before recycling, the snapshot is validated again; afterwards the
 * result is compared with the snapshot's identity on disk. Errors of the recycle step pass through
 * the classifier, which walks the chain of underlying errors from the outside in, while errors of
 * the ordinary step go back as they came.
 */
#include <array>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <span>
#include <utility>

#include <sys/stat.h>

#include <CleanupKit/Uninstall/UninstallSystemTrash.hpp>

namespace corvane::UninstallSystemTrash {
namespace {

namespace Boundary = UninstallFileBoundary;
using Boundary::Failure;

struct CodeRow {
  int code;
  std::string_view failure;
};

constexpr std::array<int, 3> statusCancellationCodes = {3072, -128, -60006};

constexpr std::array<CodeRow, 5> statusRows = {{
    {-1743, finderPermissionCode},
    {-5000, Failure::permissionDenied},
    {-54, Failure::permissionDenied},
    {-45, lockedCode},
    {-43, Failure::missing},
}};

// An errno without a row is no verdict: the walk goes on to the underlying error. ENOSPC and
// EDQUOT share one code, so only the errno kept in the record tells a full disk from an exhausted
// quota.
constexpr std::array<CodeRow, 8> posixRows = {{
    {EACCES, Failure::permissionDenied},
    {EPERM, Failure::operationNotPermitted},
    {EROFS, Failure::readOnly},
    {EXDEV, Failure::crossVolume},
    {ENOENT, Failure::missing},
    {EBUSY, Failure::locked},
    {ENOSPC, Failure::diskFull},
    {EDQUOT, Failure::diskFull},
}};

Failure plainFailure(std::string_view code, std::string_view path) {
  return Failure{std::string(code), std::string(path), std::nullopt, std::nullopt};
}

// The pointer leads into the caller's table, so the table must outlive its use; both tables here
// are constants of static duration.
const CodeRow* findRow(std::span<const CodeRow> rows, int code) {
  for (const CodeRow& row : rows) {
    if (row.code == code) {
      return &row;
    }
  }
  return nullptr;
}

// Checks 1 to 5 of one level; nothing when none applies.
std::optional<Failure> classifyLevel(const PlatformError& error, std::string_view path) {
  if (error.domain == PlatformError::fileDomain && error.code == fileUserCancelled) {
    return plainFailure(authorizationCancelledCode, path);
  }
  if (error.domain == statusDomain) {
    for (const int code : statusCancellationCodes) {
      if (code == error.code) {
        return plainFailure(authorizationCancelledCode, path);
      }
    }
  }
  if (error.domain == systemTrashDomain && error.code == 1) {
    return plainFailure(Failure::identityChanged, path);
  }
  if (error.domain == statusDomain) {
    if (const CodeRow* row = findRow(statusRows, error.code)) {
      return plainFailure(row->failure, path);
    }
  }
  if (error.domain == PlatformError::posixDomain) {
    if (const CodeRow* row = findRow(posixRows, error.code)) {
      // Only this branch fills in the errno and the operation; records from plainFailure leave
      // both empty.
      return Failure{std::string(row->failure), std::string(path), error.code, "system_trash"};
    }
  }
  return std::nullopt;
}

// The outermost level that matches wins. With a depth of 6, levels 0 to 5 are examined; a seventh
// error is never looked at and the result is unknown.
Failure classifyChain(const PlatformError& outermost, std::string_view path) {
  const PlatformError* error = &outermost;
  for (int level = 0; level < classifyDepth; ++level) {
    if (std::optional<Failure> failure = classifyLevel(*error, path)) {
      return *std::move(failure);
    }
    // The file layer's general "no permission" codes count only at the end of the chain, so a more
    // precise cause below them is found first: such an error wrapping EROFS gives the read-only
    // code, and alone it gives permission denied.
    if (!error->underlying) {
      const bool noPermission = error->domain == PlatformError::fileDomain &&
                                (error->code == PlatformError::fileReadNoPermission ||
                                 error->code == PlatformError::fileWriteNoPermission);
      return plainFailure(noPermission ? Failure::permissionDenied : resultUnknownCode, path);
    }
    error = error->underlying.get();
  }
  return plainFailure(resultUnknownCode, path);
}

bool isPermissionRefusal(const Failure& failure) {
  return failure.code == Failure::permissionDenied ||
         failure.code == Failure::operationNotPermitted;
}

// The item carries the immutable or append-only attribute, where the file system reports them.
bool isFlaggedUnchangeable(const std::string& path) {
  struct statx status {};
  // A link is examined itself, not its target. If statx fails, the item counts as not flagged and
  // the original refusal stands.
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &status) != 0) {
    return false;
  }
  constexpr std::uint64_t flags = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  // The mask holds the attribute bits this file system reports, so a bit it does not support never
  // counts as set.
  return (status.stx_attributes & status.stx_attributes_mask & flags) != 0;
}

// The recycle step moved the very node: the old path is gone and the new one holds it.
bool confirmsRecycle(const Boundary::Snapshot& snapshot, const std::string& destination) {
  struct stat status {};
  // Only ENOENT proves that the old path is gone. Any other error, such as EACCES, leaves it open
  // and counts as not confirmed.
  if (::lstat(snapshot.path.c_str(), &status) == 0 || errno != ENOENT) {
    return false;
  }
  if (::lstat(destination.c_str(), &status) != 0) {
    return false;
  }
  // Device and inode together name the node, so a copy on another volume fails here even when its
  // contents are equal.
  const Boundary::Identity& item = snapshot.item;
  return status.st_dev == item.device && status.st_ino == item.inode &&
         (status.st_mode & S_IFMT) == item.kind && status.st_uid == item.owner;
}

}  // namespace

Step ordinaryMove(const PlatformContext& context) {
  // The context is captured by copy, so the step may outlive the argument it was made from.
  return [context](const Boundary::Snapshot& snapshot) -> Outcome<std::string> {
    Boundary::Outcome<std::string> moved = Boundary::move(snapshot, std::nullopt, context);
    if (!moved) {
      return Unexpected(Error(std::move(moved).error()));
    }
    return *std::move(moved);
  };
}

Outcome<std::string> move(const Boundary::Snapshot& snapshot, const std::stop_token& stop,
                          const Step& ordinary, const Step& recycle) {
  if (stop.stop_requested()) {
    return Unexpected(Error(Cancellation{}));
  }
  Outcome<std::string> moved = ordinary(snapshot);
  if (moved) {
    return moved;
  }
  // The pointer is null for a cancellation or a platform error; both go back to the caller without
  // a second attempt.
  const Failure* refusal = std::get_if<Failure>(&moved.error());
  if (refusal == nullptr || !isPermissionRefusal(*refusal)) {
    return moved;
  }
  // A stop that arrived during the ordinary attempt takes precedence over its refusal, and no
  // further step starts.
  if (stop.stop_requested()) {
    return Unexpected(Error(Cancellation{}));
  }
  // This comes before the test for a recycle step, so a flagged item is reported as locked even
  // when no such step was given.
  if (isFlaggedUnchangeable(snapshot.path)) {
    return Unexpected(Error(plainFailure(lockedCode, snapshot.path)));
  }
  if (!recycle) {
    return moved;
  }
  // Time has passed since the snapshot, so the path must still hold the same item before a second
  // step acts on it.
  if (Boundary::Outcome<void> valid = Boundary::validate(snapshot); !valid) {
    return Unexpected(Error(std::move(valid).error()));
  }
  if (snapshot.item.kind == S_IFLNK) {
    return Unexpected(Error(plainFailure(linkManualCode, snapshot.path)));
  }
  Outcome<std::string> recycled = recycle(snapshot);
  if (!recycled) {
    // A cancellation reported by the recycle step becomes a failure record here, unlike a stop
    // request seen by this function, which stays a Cancellation.
    return Unexpected(Error(classify(recycled.error(), snapshot.path)));
  }
  if (!confirmsRecycle(snapshot, *recycled)) {
    return Unexpected(Error(plainFailure(resultUnknownCode, snapshot.path)));
  }
  return recycled;
}

Failure classify(const Error& error, std::string_view path) {
  if (const Failure* failure = std::get_if<Failure>(&error)) {
    return *failure;
  }
  if (std::holds_alternative<Cancellation>(error)) {
    return plainFailure(authorizationCancelledCode, path);
  }
  // The other two alternatives of the variant are ruled out above, so this get cannot throw.
  return classifyChain(std::get<PlatformError>(error), path);
}

}  // namespace corvane::UninstallSystemTrash
