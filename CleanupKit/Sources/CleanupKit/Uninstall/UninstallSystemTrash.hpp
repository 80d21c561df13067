// Moves one snapshotted item of an uninstall into the Trash with the user's own rights and turns
// whatever goes wrong into one failure record. Nothing is deleted here: the item either lands in
// the Trash or stays where it was. The ordinary move is the file boundary's rename; an optional
// recycle step (no caller passes one) is tried only after a permission refusal and further
// checks, and its outcome is confirmed on disk before it counts. Stateless; callers hold the
// path lease.
#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane::UninstallSystemTrash {

// The calling task was cancelled; passed on as such.
struct Cancellation {
  friend bool operator==(const Cancellation&, const Cancellation&) = default;
};

// A failure record, the cancellation, or another error passed on unchanged.
using Error = std::variant<UninstallFileBoundary::Failure, Cancellation, PlatformError>;
template <typename T>
using Outcome = Expected<T, Error>;

// From a snapshot to the item's new path.
using Step = std::function<Outcome<std::string>(const UninstallFileBoundary::Snapshot&)>;

// Codes of this route.
inline constexpr std::string_view lockedCode = "uninstall_locked";
inline constexpr std::string_view linkManualCode = "uninstall_link_manual";
inline constexpr std::string_view resultUnknownCode = "uninstall_system_result_unknown";
inline constexpr std::string_view authorizationCancelledCode = "uninstall_authorization_cancelled";
inline constexpr std::string_view finderPermissionCode = "uninstall_finder_permission";

// The domain of status codes; only stand-ins produce it on Linux.
inline constexpr std::string_view statusDomain = "status";
// A recycle step reports an identity change as this domain's code 1.
inline constexpr std::string_view systemTrashDomain = "Corvane.SystemTrash";
// The file layer's "the user cancelled".
inline constexpr int fileUserCancelled = 3072;
// At most this many levels of an error chain are examined.
inline constexpr int classifyDepth = 6;

// The boundary's move into the Trash it picks for the item under `context`.
[[nodiscard]] Step ordinaryMove(const PlatformContext& context);

// Cancellation before anything moves, then `ordinary`. A permission refusal
// ("uninstall_permission_denied", "uninstall_operation_not_permitted") of an item flagged
// immutable or append-only becomes "uninstall_locked"; without `recycle` it comes back unchanged.
// With `recycle`: the snapshot revalidated, a link refused ("uninstall_link_manual"), the step's
// error classified, and its result confirmed (the old path gone, the new one the same node) or
// "uninstall_system_result_unknown". Any other error of `ordinary` comes back unchanged.
[[nodiscard]] Outcome<std::string> move(const UninstallFileBoundary::Snapshot& snapshot,
                                        const std::stop_token& stop, const Step& ordinary,
                                        const Step& recycle = {});

// The failure record for any route error at `path`: a failure as it is, the cancellation as
// "uninstall_authorization_cancelled", a platform error by its chain (six levels at most).
[[nodiscard]] UninstallFileBoundary::Failure classify(const Error& error, std::string_view path);

}  // namespace corvane::UninstallSystemTrash
