// The worktree inventory: the git worktrees that coding agents keep in folders of their own under
// the home folder, each offered for review only (never selectable) with its size on disk, file
// count, latest file change and a read-only git status. Stateless; only reads the file system and
// runs git in a way that cannot change the worktree, start the repository's own programs or wait
// for input.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/AITools/AICleanupInventory.hpp>
#include <CleanupKit/AITools/AIInventorySettings.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane::AIWorktreeInventory {

using CancellationPoll = std::function<bool()>;

// Finds the worktrees below ".codex/worktrees" and ".claude/worktrees" of `home` and of each of the
// first 16 `verifiedProjectRoots` that git confirms as the top level of a working tree. A folder
// holding ".git" is a worktree; any other folder is a container whose visible subfolders are the
// worktrees (itself when it has none). At most 32 candidates, sorted by path, within 12,000
// listed entries, 8,000 measured files and 5 seconds. Never fails: the result carries
// "worktree_scan_inaccessible", "worktree_scan_partial" and "worktree_scan_cancelled" as they
// arose, sorted; an unusable home gives only the first.
[[nodiscard]] AICleanupInventory scan(std::string_view home, Clock::WallTime now,
                                      const std::vector<std::string>& verifiedProjectRoots,
                                      const CancellationPoll& isCancelled,
                                      const AIInventorySettings& settings = {});

}  // namespace corvane::AIWorktreeInventory
