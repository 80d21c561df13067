// Removing an item that already lies in the user's Trash for good, by descriptors: the item's
// folder is opened along its physical path without following any link, the item must still be
// the captured node, and a folder is emptied from the inside through descriptors opened without
// following links, never entering another mount (a bind mount of the same volume included). A
// link is removed as the link; what it points to is never touched. Folders are walked with a
// stack of their own and a bounded number of open descriptors, however deep the tree. The item's
// info file goes only once the item is entirely gone.
#pragma once

#include <cstddef>
#include <string_view>

#include <CleanupKit/Execution/TrashExecutorIdentity.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane::TrashExecutorRemoval {

// Folder levels below the item that a removal descends; deeper trees are refused.
inline constexpr std::size_t maximumDepth = 4096;
// Folders of one removal held open at once.
inline constexpr std::size_t openFolderLimit = 16;
// The message of the error for a tree deeper than `maximumDepth`.
inline constexpr std::string_view tooDeepError = "cleanup_trash_item_too_deep";

// Removes the captured item. Fails with the POSIX error of the step that failed (ESTALE when the
// folder or the item is no longer the captured node, EXDEV when the item or anything inside is
// on another mount), or `tooDeepError`. Whatever was removed before a failure stays removed, the
// rest stays in place with the item's info file, so the Trash still lists what is left.
[[nodiscard]] Status removeForGood(const ExecutionIdentitySnapshot& item);

}  // namespace corvane::TrashExecutorRemoval
