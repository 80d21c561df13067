// The uninstall of one tool: lease, the ordered steps, the change notification.
#include <algorithm>
#include <utility>

#include <CleanupKit/CliTools/CliUninstallExecutor.hpp>
#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>

namespace corvane {
namespace {

template <typename T>
void append(std::vector<T>& list, const std::vector<T>& more) {
  list.insert(list.end(), more.begin(), more.end());
}

// Every path the run may change, in the order program, data folders, agent files.
std::vector<std::string> leasePaths(const CliTool& tool) {
  std::vector<std::string> paths = tool.programPaths;
  for (const CliDataDir& dataDir : tool.dataDirs) {
    paths.push_back(dataDir.path);
  }
  for (const CliLaunchAgentInfo& agent : tool.agents) {
    paths.push_back(agent.plistPath);
  }
  return paths;
}

// The data folders to move: all of them, or the selected ones that name one of them once
// resolved, in selection order and as written.
std::vector<std::string> dataTargets(const CliTool& tool, const CliUninstallOptions& options) {
  std::vector<std::string> targets;
  // An empty selection means every data folder. A selection that matches none of them is
  // different: it yields no targets, and nothing is moved.
  if (options.selectedDataPaths.empty()) {
    for (const CliDataDir& dataDir : tool.dataDirs) {
      targets.push_back(dataDir.path);
    }
    return targets;
  }
  // Both sides are normalized for the comparison, so another spelling of a listed folder is
  // accepted. A selected path that is not one of the tool's data folders is dropped without an
  // error.
  std::vector<std::string> known;
  for (const CliDataDir& dataDir : tool.dataDirs) {
    known.push_back(PathGate::normalize(dataDir.path));
  }
  for (const std::string& selected : options.selectedDataPaths) {
    if (std::ranges::find(known, PathGate::normalize(selected)) != known.end()) {
      targets.push_back(selected);
    }
  }
  return targets;
}

// The size recorded for the folder with exactly this path text; a target spelled differently from
// the listed folder gets 0.
std::uint64_t bytesHint(const CliTool& tool, const std::string& target) {
  const auto found = std::ranges::find_if(
      tool.dataDirs, [&](const CliDataDir& dataDir) { return dataDir.path == target; });
  return found == tool.dataDirs.end() ? 0 : found->bytes;
}

}  // namespace

CliUninstallExecutor::Configuration CliUninstallExecutor::Configuration::live(
    const CliToolEnvironment& environment) {
  // The coordinator and notification center are borrowed pointers to shared instances. Either may
  // be null in another configuration, in which case uninstall falls back to the shared one.
  return Configuration{
      .environment = environment,
      .coordinator = &ResourceMutationCoordinator::shared(),
      .notificationCenter = &NotificationCenter::shared(),
      .aiToolCleanupGuard =
          AIToolCleanupGuard::live().withUserFolders(environment.context.userFolders()),
  };
}

CliUninstallExecutor::CliUninstallExecutor(Configuration configuration)
    : configuration_(std::move(configuration)) {}

CliUninstallResult CliUninstallExecutor::uninstall(const CliTool& tool,
                                                   const CliUninstallOptions& options,
                                                   const CancellationToken& cancellation) const {
  const std::vector<std::string> paths = leasePaths(tool);
  ResourceMutationCoordinator& coordinator = configuration_.coordinator
                                                 ? *configuration_.coordinator
                                                 : ResourceMutationCoordinator::shared();
  // The lease table refuses a request without absolute paths; such a tool has nothing another
  // run could touch, so it runs unleased.
  const bool needsLease =
      std::ranges::any_of(paths, [](const std::string& path) { return path.starts_with('/'); });
  // Declared outside the block so that the lease lasts until the function returns, covering both
  // the steps and the change notification.
  std::optional<ResourceMutationCoordinator::ScopedLease> lease;
  if (needsLease) {
    // Without a lease the run ends before its first step, so nothing has been changed when the
    // busy error is returned.
    const std::optional<UUID> id = coordinator.acquire(paths);
    if (!id) {
      return CliUninstallResult{.errors = {std::string(busyError)}};
    }
    lease.emplace(coordinator, *id);
  }
  const std::string home = configuration_.environment.context.homeDirectory;
  // The removal, the footprint check and the Trash move are passed in as functions, so execute
  // decides only their order and what happens on failure. The lambdas capture by reference and are
  // valid only during this call.
  const Execution execution{
      .removeProgram = [&](const CliTool& target) { return removeProgram(target, cancellation); },
      .footprintGone = [](const CliTool& target) { return programFootprintGone(target); },
      .trash =
          [&](const std::string& path, std::uint64_t hint) {
            return trashPath(path, hint, std::nullopt, cancellation);
          },
  };
  CliUninstallResult result = execute(tool, options, execution, cancellation);
  // Tested on what was done, not on success: a run that stopped an agent and then failed still has
  // to announce its changes, while one refused at the start announces nothing.
  if (result.programUninstalled || result.agentsStopped > 0 || !result.trashedPaths.empty()) {
    // Moved command links in the bin folders are no lease paths, yet they changed too.
    std::vector<std::string> changed = paths;
    for (const std::string& trashed : result.trashedPaths) {
      // Only paths outside the lease list are added, so a trashed data folder that is already in
      // it is not announced twice.
      if (std::ranges::find(paths, trashed) == paths.end()) {
        changed.push_back(trashed);
      }
    }
    CleanupResourceEvents::publish(std::move(changed), configuration_.notificationCenter
                                                           ? *configuration_.notificationCenter
                                                           : NotificationCenter::shared());
  }
  return result;
}

CliUninstallExecutor::ProgramOutcome CliUninstallExecutor::removeProgram(
    const CliTool& tool, const CancellationToken& cancellation) const {
  switch (tool.channel) {
    case CliToolChannel::npm:
      return uninstallNpm(tool, cancellation);
    case CliToolChannel::brew:
      return uninstallBrew(tool, cancellation);
    case CliToolChannel::uv:
      return uninstallUv(tool, cancellation);
    // Neither channel has a package manager to ask, so both leave the switch and have their
    // program files moved to the Trash.
    case CliToolChannel::manual:
    case CliToolChannel::unknown:
      break;
  }
  return uninstallManualProgram(
      tool, configuration_.environment.context.homeDirectory,
      [&](const UninstallFileBoundary::Snapshot& snapshot) {
        // Unlike a data folder, a program file is passed on with its snapshot, and with a size
        // hint of 0 because execute takes the program's size from the tool record.
        return trashPath(snapshot.path, 0, snapshot, cancellation);
      },
      cancellation);
}

CliUninstallResult CliUninstallExecutor::execute(const CliTool& tool,
                                                 const CliUninstallOptions& options,
                                                 const Execution& execution,
                                                 const CancellationToken& cancellation) const {
  CliUninstallResult result;
  std::vector<UninstallFileBoundary::Snapshot> programSnapshots;
  // Taken before any agent is stopped, since that step moves files and receives these snapshots. A
  // path that yields no snapshot is skipped, so the list can be shorter than the program paths.
  for (const std::string& path : tool.programPaths) {
    if (auto snapshot = UninstallFileBoundary::snapshot(path)) {
      programSnapshots.push_back(std::move(*snapshot));
    }
  }
  // Appends the cancelled error instead of replacing the list, so the steps and errors gathered so
  // far stay in the returned result.
  const auto stopIfCancelled = [&] {
    if (!cancellation.stop_requested()) {
      return false;
    }
    result.errors.emplace_back(cancelledError);
    return true;
  };
  if (cancellation.stop_requested()) {
    result.errors = {std::string(cancelledError)};
    return result;
  }
  // Refused whatever the options say, and before the first change. A run already cancelled reports
  // the cancellation instead, because that is tested first.
  if (tool.isProtected) {
    result.errors = {std::string(protectedError)};
    return result;
  }
  if (options.stopAgents) {
    for (const CliLaunchAgentInfo& agent : tool.agents) {
      if (stopIfCancelled()) {
        return result;
      }
      // The outcome is merged into the result before its errors are judged, so an early return
      // still reports what this agent's step did.
      const AgentOutcome outcome = stopAndTrashAgent(agent, tool, programSnapshots, cancellation);
      append(result.steps, outcome.steps);
      append(result.errors, outcome.errors);
      append(result.trashedPaths, outcome.trashed);
      result.agentsStopped += outcome.stopped ? 1 : 0;
      if (requiresStopping(outcome.errors)) {
        return result;
      }
    }
    // An error that does not require stopping lets the remaining agents be tried, but no error is
    // carried into the program step. If the second of three agents fails that way, the third is
    // still handled and the program and data stay.
    if (!result.errors.empty()) {
      return result;
    }
  }
  if (stopIfCancelled()) {
    return result;
  }
  if (options.uninstallProgram) {
    const ProgramOutcome program = execution.removeProgram(tool);
    append(result.steps, program.steps);
    append(result.errors, program.errors);
    append(result.trashedPaths, program.trashed);
    // A successful removal is not taken at its word: the footprint must be gone too. The check is
    // skipped when the removal itself failed.
    const bool gone = program.ok && execution.footprintGone(tool);
    result.programUninstalled = gone;
    // A package manager deletes files, so their size counts as freed; a hand-installed program
    // only moves to the Trash. A Homebrew tool of 50 MB gives 50 MB freed and adds nothing to the
    // Trash total.
    if (gone) {
      (isPackageManager(tool.channel) ? result.freedBytes : result.movedToTrashBytes) =
          tool.programBytes;
    } else {
      if (program.ok) {
        result.errors.emplace_back(programStillPresentError);
      }
      // The data folders are kept while the program may still be there to use them, and the caller
      // is told so only if moving them was requested.
      if (options.trashDataDirs) {
        result.errors.emplace_back(dataPreservedError);
      }
      return result;
    }
  }
  // The options are tested first, so a cancellation arriving after the last requested step adds no
  // error. Data folders can also be moved alone, when removing the program was not requested.
  if (!options.trashDataDirs || stopIfCancelled()) {
    return result;
  }
  for (const std::string& target : dataTargets(tool, options)) {
    if (stopIfCancelled()) {
      return result;
    }
    const TrashOutcome moved = execution.trash(target, bytesHint(tool, target));
    append(result.steps, moved.steps);
    append(result.errors, moved.errors);
    append(result.trashedPaths, moved.trashed);
    // Added rather than assigned, because a hand-installed program may already be counted: 10 MB
    // of program and 5 MB of data make 15 MB.
    result.movedToTrashBytes += moved.freed;
    // Other errors concern this folder only, and the next one is still tried.
    if (requiresStopping(moved.errors)) {
      return result;
    }
  }
  return result;
}

}  // namespace corvane
