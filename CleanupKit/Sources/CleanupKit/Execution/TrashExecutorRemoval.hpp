// Removing an item that already lies in the user's Trash for good, by descriptors: the item's
// folder is opened along its physical path without following any link, the item must still be
// the captured node, and a folder is emptied from the inside through descriptors opened without
// following links, never leaving its volume. A link is removed as the link; what it points to is
// never touched. The item's info file goes with it.
#pragma once

#include <CleanupKit/Execution/TrashExecutorIdentity.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane::TrashExecutorRemoval {

// Removes the captured item. Fails with the POSIX error of the step that failed (ESTALE when the
// folder or the item is no longer the captured node, EXDEV when a folder inside lies on another
// volume); whatever was removed before a failure stays removed, the rest stays in place.
[[nodiscard]] Status removeForGood(const ExecutionIdentitySnapshot& item);

}  // namespace corvane::TrashExecutorRemoval
