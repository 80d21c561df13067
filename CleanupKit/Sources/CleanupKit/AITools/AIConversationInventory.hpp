// The conversation inventory: the saved sessions of Codex, Cursor, Claude Code and Kimi under the
// home folder, one reviewable candidate per session whose resources are the session's files, and
// the proof, repeated before every move, that a session on disk is still exactly the one shown.
// Stateless; only reads the file system, always through one scan context per scan.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AICleanupInventory.hpp>
#include <CleanupKit/AITools/AIInventoryScanLimits.hpp>
#include <CleanupKit/AITools/AIInventorySettings.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane::AIConversationInventory {

using CancellationPoll = std::function<bool()>;

// The budget of `scan` without explicit limits and of the proof's fresh scan.
inline constexpr AIInventoryScanLimits defaultLimits{12'000, 12'000, 4.0};

// Walks the six stores in order (".codex/sessions", ".codex/archived_sessions",
// ".cursor/projects", ".claude/projects", ".kimi-code/sessions", ".kimi/sessions"), sharing one
// budget, and returns one candidate per session sorted by id, with the worktree inventory's
// candidates and issues added when `includeWorktrees` holds and the scan was not cancelled.
// Never fails: "conversation_scan_partial", "conversation_scan_cancelled" and
// "conversation_scan_inaccessible" tell what was incomplete, sorted; an unusable home gives only
// the last.
[[nodiscard]] AICleanupInventory scan(std::string_view home, Clock::WallTime now,
                                      bool includeWorktrees, const CancellationPoll& isCancelled,
                                      const AIInventorySettings& settings = {});
[[nodiscard]] AICleanupInventory scan(std::string_view home, Clock::WallTime now,
                                      AIInventoryScanLimits limits, bool includeWorktrees,
                                      const CancellationPoll& isCancelled,
                                      const AIInventorySettings& settings = {});

// Whether a conversation candidate of this inventory is still exactly the session on disk, once
// the files in `excludingMovedPaths` (some of its own, moved earlier in the same run) are gone:
// each remaining file is unchanged, owned by the user and reached without links, and a fresh
// full scan without any issue finds the same session with exactly the remaining files. Any other
// candidate and every failure answer false.
[[nodiscard]] bool validateConversation(const AICleanupCandidate& candidate, std::string_view home,
                                        const std::set<std::string>& excludingMovedPaths,
                                        const AIInventorySettings& settings = {});

}  // namespace corvane::AIConversationInventory
