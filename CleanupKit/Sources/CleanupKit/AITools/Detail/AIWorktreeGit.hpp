// The worktree inventory's isolated git runs: no system or global configuration, no optional
// locks, hooks, file-system monitor or untracked cache, no prompts, a fixed environment, a
// time-out and capped output; and the status counts, taken only from a repository whose own
// configuration starts no program and reaches no network.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/ProcessRunResult.hpp>

namespace corvane::AIWorktreeInventory::Detail {

struct GitStatus {
  // Changes to tracked files, unmerged ones included; a rename or copy counts once.
  std::int64_t tracked = 0;
  std::int64_t untracked = 0;
  std::int64_t ignored = 0;

  friend bool operator==(const GitStatus&, const GitStatus&) = default;
};

struct IsolatedGit {
  std::string gitPath;
  // Becomes the child's HOME.
  std::string home;
  std::function<bool()> isCancelled;

  // `arguments` run by git in the folder `at`; the result of a run that exited with 0 within its
  // time-out and output caps, uncancelled; nothing otherwise, and nothing at all is started once
  // cancelled.
  [[nodiscard]] std::optional<ProcessRunResult> git(const std::vector<std::string>& arguments,
                                                    std::string_view at) const;

  // Git names `folder` (canonically) as the top level of its working tree.
  [[nodiscard]] bool isTopLevel(std::string_view folder) const;

  // The status counts of the worktree at `worktree`; nothing when ".git" is missing or changes
  // meanwhile, the worktree is not its own top level, the repository's configuration cannot be
  // listed or names a program or network key, or any run or record is unusable.
  [[nodiscard]] std::optional<GitStatus> inspectGit(std::string_view worktree) const;
};

// A configuration key (any letter case) and value that would make git start a program or reach
// the network: a filter's clean, smudge or process command, a file-system monitor other than
// "false", an external diff, a diff driver's textconv or command, an ssh command, a partial clone
// or a promisor remote.
[[nodiscard]] bool startsProgramOrNetwork(std::string_view key, std::string_view value);

// The counts of `git status --porcelain=v1 -z` output; nothing when a record has 2 bytes or fewer.
[[nodiscard]] std::optional<GitStatus> parseStatus(std::string_view output);

}  // namespace corvane::AIWorktreeInventory::Detail
