// Removal of a hand-installed program: the plan of what provably belongs to it, the moves with a
// last evidence check before each, and the check that nothing of the program is left.
#include <algorithm>
#include <cerrno>
#include <set>

#include <sys/stat.h>

#include <CleanupKit/CliTools/CliOwnershipBoundary.hpp>
#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

namespace Boundary = UninstallFileBoundary;
using Boundary::Failure;
using Boundary::Snapshot;

// Removes a hand-installed program in two phases, so that a doubtful item stops the work before
// anything moves. The plan gathers the program paths and the same-named entries in the command
// folders, demands proof for those inside these folders, and yields identity snapshots. The
// removal then hands each snapshot to the caller's Trash function, looking at the recorded
// evidence once more before each move. That evidence is keyed by standardized path. A separate
// check reports whether any program path is still on disk.
constexpr std::string_view sharedRootCode = "cli_manual_shared_root";
constexpr std::string_view ownerChangedCode = "cli_manual_owner_changed";
constexpr std::string_view unverifiedCode = "cli_manual_ownership_unverified";

Failure failure(std::string_view code, std::string path) {
  return Failure{std::string(code), std::move(path), std::nullopt, std::nullopt};
}

// Uses lstat, so a link with a missing target still counts as present. An error other than ENOENT,
// such as denied access, also gives false, which makes callers report a failure instead of
// skipping the path.
bool isMissing(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

// The evidence recorded for the standardized path, when it no longer matches.
bool evidenceWentStale(const CliTool& tool, const std::string& standardized) {
  // A path without recorded evidence is not stale. Callers that need proof of ownership must check
  // separately that evidence exists.
  const auto evidence = tool.manualEntryEvidence.find(standardized);
  return evidence != tool.manualEntryEvidence.end() && !evidence->second.stillMatches();
}

// The name is joined to each command folder as one component: a slash or ".." could lead out of
// the folder, and a NUL would cut the path short in system calls.
bool isUnsafeName(const std::string& name) {
  return name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
         name.find('\0') != std::string::npos;
}

}  // namespace

Boundary::Outcome<std::vector<Snapshot>> CliUninstallExecutor::manualProgramPlan(
    const CliTool& tool, std::string_view home) {
  const std::vector<std::string> roots = CliOwnershipBoundary::binRoots(home);
  const auto standardized = [&](std::string_view path) {
    return Path::standardizingPath(path, home);
  };
  for (const std::string& path : tool.programPaths) {
    const std::string key = standardized(path);
    // Moving a command folder itself would take the commands of other tools with it, so one such
    // path refuses the whole plan.
    if (std::ranges::find(roots, key) != roots.end()) {
      return Unexpected(failure(sharedRootCode, path));
    }
    if (tool.manualEntryEvidence.contains(key)) {
      const Boundary::Outcome<Snapshot> snapshot = Boundary::snapshot(path);
      if (!snapshot) {
        // A path that is already gone is skipped before its evidence is consulted, so it does not
        // fail the plan.
        if (isMissing(path)) {
          continue;
        }
        return Unexpected(snapshot.error());
      }
      if (evidenceWentStale(tool, key)) {
        return Unexpected(failure(ownerChangedCode, path));
      }
    }
  }
  std::vector<std::string> candidates = tool.programPaths;
  for (const std::string& name : tool.bins) {
    if (isUnsafeName(name)) {
      return Unexpected(failure(ownerChangedCode, name));
    }
    // Two names and three folders give six lookups. An entry that exists but cannot be examined
    // fails the plan, while a missing one is normal.
    for (const std::string& root : roots) {
      const std::string entry = Path::appendingComponent(root, name);
      const Boundary::Outcome<Snapshot> snapshot = Boundary::snapshot(entry);
      if (snapshot) {
        candidates.push_back(entry);
      } else if (!isMissing(entry)) {
        return Unexpected(snapshot.error());
      }
    }
  }
  std::vector<Snapshot> plan;
  std::set<std::string> seen;
  for (const std::string& candidate : candidates) {
    const std::string key = standardized(candidate);
    // A program path may turn up again as a command entry. The first spelling wins, and program
    // paths come first in the list.
    if (!seen.insert(key).second) {
      continue;
    }
    Boundary::Outcome<Snapshot> snapshot = Boundary::snapshot(candidate);
    if (!snapshot) {
      if (isMissing(candidate)) {
        continue;
      }
      return Unexpected(snapshot.error());
    }
    const bool inBinRoot = std::ranges::any_of(
        roots, [&](const std::string& root) { return Path::isStrictlyUnder(key, root); });
    // A matching name in a command folder proves nothing, since another tool may provide the same
    // command. Links and other non-regular entries must pass the shim check.
    if (inBinRoot && snapshot->item.kind != S_IFREG) {
      if (!CliOwnershipBoundary::validateShim(candidate, tool, home)) {
        return Unexpected(failure(ownerChangedCode, candidate));
      }
    } else if (inBinRoot) {
      // A regular file has no link target to show its owner, so it needs all three: recorded
      // evidence, a place among the program paths, and evidence that still matches.
      const auto evidence = tool.manualEntryEvidence.find(key);
      const bool owned = evidence != tool.manualEntryEvidence.end() &&
                         std::ranges::find(tool.programPaths, key) != tool.programPaths.end() &&
                         evidence->second.stillMatches();
      if (!owned) {
        return Unexpected(failure(unverifiedCode, candidate));
      }
    }
    plan.push_back(std::move(*snapshot));
  }
  // Links leave while their targets are still in place. The order is otherwise kept: folder, link
  // A, file, link B becomes link A, link B, folder, file.
  std::ranges::stable_partition(
      plan, [](const Snapshot& snapshot) { return snapshot.item.kind == S_IFLNK; });
  return plan;
}

CliUninstallExecutor::ProgramOutcome CliUninstallExecutor::uninstallManualProgram(
    const CliTool& tool, std::string_view home, const TrashOperation& trash,
    const CancellationToken& cancellation) {
  if (tool.programPaths.empty()) {
    return ProgramOutcome{.steps = {"no program package"}, .ok = true};
  }
  const Boundary::Outcome<std::vector<Snapshot>> plan = manualProgramPlan(tool, home);
  if (!plan) {
    return ProgramOutcome{.errors = {plan.error().description()}, .ok = false};
  }
  if (plan->empty()) {
    return ProgramOutcome{.steps = {"manual: nothing to remove"}, .ok = true};
  }
  ProgramOutcome outcome;
  for (const Snapshot& snapshot : *plan) {
    if (cancellation.stop_requested()) {
      outcome.errors.emplace_back(cancelledError);
      return outcome;
    }
    // Earlier moves take time, so evidence that held during planning may have gone stale by now.
    // Items already moved stay listed in the outcome.
    if (evidenceWentStale(tool, snapshot.path)) {
      outcome.errors.push_back(std::string(ownerChangedCode) + ":" + snapshot.path);
      return outcome;
    }
    const TrashOutcome moved = trash(snapshot);
    outcome.steps.insert(outcome.steps.end(), moved.steps.begin(), moved.steps.end());
    outcome.errors.insert(outcome.errors.end(), moved.errors.begin(), moved.errors.end());
    outcome.trashed.insert(outcome.trashed.end(), moved.trashed.begin(), moved.trashed.end());
    // Other errors do not end the loop. If the second of three items fails with an ordinary code,
    // the third is still tried, and the outcome lists what moved but is not ok.
    if (requiresStopping(moved.errors)) {
      return outcome;
    }
  }
  if (outcome.steps.empty() && outcome.errors.empty()) {
    return ProgramOutcome{.steps = {"manual: nothing to remove"}, .ok = true};
  }
  outcome.ok = outcome.errors.empty() && !outcome.steps.empty();
  return outcome;
}

bool CliUninstallExecutor::programFootprintGone(const CliTool& tool) {
  // Empty strings are ignored, and a tool without program paths counts as gone.
  return std::ranges::all_of(
      tool.programPaths, [](const std::string& path) { return path.empty() || isMissing(path); });
}

}  // namespace corvane
