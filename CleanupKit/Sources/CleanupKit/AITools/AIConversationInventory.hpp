// The conversation inventory: the saved sessions of Codex, Cursor, Claude Code and Kimi under the
// home folder, one reviewable candidate per session whose resources are the session's files, and
// the proof that a session on disk is still exactly the one shown.
// Only reads the file system, always through one scan context per scan or walk; nothing but a
// run proof keeps anything between calls.
#pragma once

#include <functional>
#include <map>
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

// The budget of `scan` without explicit limits and of the proof's walks.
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
// `RunProof::validate` of a proof of its own, so the session's store (its project folder in the
// stores kept by project) is walked afresh at every call. Any other candidate and every failure
// answer false.
[[nodiscard]] bool validateConversation(const AICleanupCandidate& candidate, std::string_view home,
                                        const std::set<std::string>& excludingMovedPaths,
                                        const AIInventorySettings& settings = {});

// The proof for one cleaning run that a conversation candidate is still exactly the session on
// disk. Each session's own store (in the stores kept by project, its project folder alone) is
// walked afresh once per run and the walk kept for the run's later questions, while every file
// of the candidate not yet moved is checked anew at each question. So a session is proven by
// what concerns it, never refused for a problem elsewhere in the stores, and a run pays one walk
// per store or project, not one full scan per file. One run, one thread.
class RunProof {
 public:
  explicit RunProof(AIInventorySettings settings = {});

  // Whether the candidate, of the conversation inventory, is still its session once the files in
  // `excludingMovedPaths` (some of its own, moved earlier in the run) are gone: those are gone;
  // every other file is unchanged, owned by the user and reached without links; and the walk of
  // the session's store or project folder, taken at the run's first question about it with the
  // inventory's budget, reported no issue and found the session with exactly the candidate's
  // files, apart from moved ones. Any other candidate and every failure answer false; nothing on
  // disk changes.
  [[nodiscard]] bool validate(const AICleanupCandidate& candidate, std::string_view home,
                              const std::set<std::string>& excludingMovedPaths);

 private:
  // What one walk of a store, or of a project folder in it, found.
  struct Walk {
    // The walk reported no issue.
    bool complete = false;
    // Session key to the paths of its files.
    std::map<std::string, std::set<std::string>> sessions;
  };

  AIInventorySettings settings_;
  // By the standardised home, the store and the project folder walked.
  std::map<std::string, Walk> walks_;
};

}  // namespace corvane::AIConversationInventory
