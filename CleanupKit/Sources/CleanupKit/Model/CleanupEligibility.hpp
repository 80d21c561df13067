// Turning a file operation's error into a failure kind, and the quick test of whether the current
// user may move a path to the Trash at all. Stateless; any thread.
#pragma once

#include <string_view>

#include <CleanupKit/Model/CleanupFailure.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane::CleanupEligibility {

// permissionDenied or missing when the error or one of its first four underlying errors says so
// (EACCES/EPERM, ENOENT, or the file layer's no-permission and no-such-file codes); unknown
// otherwise. Never inUse, busy or the other kinds, which executors assign themselves.
[[nodiscard]] CleanupFailureKind classify(const PlatformError& error);

// The location at `path` exists, may be removed by the current user (sticky folders honoured)
// and its folder is writable. Within a scan step's `PathResolutionMemo` the entry's status and
// its folder's rights are those the step has read; outside one, the disk is asked afresh.
[[nodiscard]] bool canMoveToTrash(std::string_view path);

}  // namespace corvane::CleanupEligibility
