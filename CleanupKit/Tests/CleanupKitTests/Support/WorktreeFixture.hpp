// A fixture home for the worktree inventory: real repositories and worktrees made with the
// machine's git under a temporary folder, and scans on a clock that stands still, so the time
// budget never cuts a test short on a busy machine.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/AITools/AIWorktreeInventory.hpp>
#include <PlatformKit/ProcessRunner.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class WorktreeFixture {
 public:
  WorktreeFixture() : WorktreeFixture(TemporaryDirectory()) {}
  explicit WorktreeFixture(TemporaryDirectory directory)
      : root(std::move(directory)), home(root.makeFolder("home")) {}

  // Runs git with `arguments` in `at` without any configuration of the machine or the user and
  // answers its standard output; a failed run fails the test.
  std::string git(const std::vector<std::string>& arguments, const std::string& at) const {
    std::vector<std::string> command = {"/usr/bin/git",
                                        "-c",
                                        "init.defaultBranch=main",
                                        "-c",
                                        "user.name=Test",
                                        "-c",
                                        "user.email=test@example.invalid",
                                        "-c",
                                        "advice.addEmbeddedRepo=false",
                                        "-C",
                                        at};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto outcome = ProcessRunner::runSync(command, environment(), std::nullopt, 30.0,
                                                ProcessOutputLimits(1 << 20, 1 << 16));
    if (!outcome || !outcome->succeeded()) {
      ADD_FAILURE() << "git failed in " << at << ": "
                    << (outcome ? outcome->stderrString() : outcome.error().detail);
      return {};
    }
    return outcome->stdoutString();
  }

  // The environment of the fixture's own git runs.
  [[nodiscard]] ProcessRunner::Environment environment() const {
    return {{"PATH", "/usr/bin:/bin"},
            {"HOME", root.path()},
            {"LC_ALL", "C"},
            {"GIT_CONFIG_NOSYSTEM", "1"},
            {"GIT_CONFIG_GLOBAL", "/dev/null"}};
  }

  // A repository at `relative` under the home with one commit: "tracked.txt", and ".gitignore"
  // ignoring "*.log".
  std::string makeRepository(std::string_view relative) const {
    const std::string path = root.makeFolder("home/" + std::string(relative));
    git({"init", "-q"}, path);
    root.writeFile("home/" + std::string(relative) + "/tracked.txt", "tracked\n");
    root.writeFile("home/" + std::string(relative) + "/.gitignore", "*.log\n");
    git({"add", "."}, path);
    git({"commit", "-q", "-m", "first"}, path);
    return path;
  }

  // A linked worktree of `repository` at `relative` under the home, detached at its head.
  std::string addWorktree(const std::string& repository, std::string_view relative) const {
    const std::string path = at(relative);
    git({"worktree", "add", "-q", "--detach", path}, repository);
    return path;
  }

  [[nodiscard]] std::string at(std::string_view relative) const {
    return home + "/" + std::string(relative);
  }

  [[nodiscard]] AICleanupInventory scan(
      const std::vector<std::string>& verifiedProjectRoots = {},
      const AIWorktreeInventory::CancellationPoll& isCancelled = {}) const {
    return AIWorktreeInventory::scan(home, now, verifiedProjectRoots, isCancelled, settings());
  }

  [[nodiscard]] AIInventorySettings settings() const {
    return AIInventorySettings{"/usr/bin/git", std::make_shared<ManualClock>()};
  }

  TemporaryDirectory root;
  std::string home;
  Clock::WallTime now = Clock::WallTime(std::chrono::seconds(1'750'000'000));
};

// The candidate whose context path is `path`; fails the test when there is none.
inline const AICleanupCandidate* candidateAt(const AICleanupInventory& inventory,
                                             const std::string& path) {
  const auto found = std::find_if(
      inventory.candidates.begin(), inventory.candidates.end(),
      [&](const AICleanupCandidate& candidate) { return candidate.contextPath == path; });
  if (found == inventory.candidates.end()) {
    ADD_FAILURE() << "no candidate at " << path;
    return nullptr;
  }
  return &*found;
}

}  // namespace corvane::testing
