// The run: selection, lease, the inventories an orphan needs, the items in order, the result's
// bookkeeping and the change notification.
#include <algorithm>
#include <cerrno>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Execution/Detail/TrashExecutorRun.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Guards/LiveOccupancy.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// The error of a move that found the item or its folder no longer the captured node.
PlatformError changedIdentity() {
  return PlatformError{"cleanup", 0, std::string(TrashExecutor::identityChangedError), nullptr};
}

// The error a failed boundary move stands for: a changed identity as such, its POSIX error when it
// has one, so failure kinds can be told, else its code.
PlatformError recycleError(const UninstallFileBoundary::Failure& failure) {
  // Tested first, so a changed identity keeps its own message even when the failure also carries
  // an error number.
  if (failure.code == UninstallFileBoundary::Failure::identityChanged) {
    return changedIdentity();
  }
  if (failure.errorNumber) {
    return PlatformError::posix(*failure.errorNumber, failure.operation.value_or("rename"));
  }
  // A missing node without an error number is given ENOENT, so it reads like the system error it
  // stands for.
  if (failure.code == UninstallFileBoundary::Failure::missing) {
    return PlatformError::posix(ENOENT, failure.operation.value_or("lstat"));
  }
  return PlatformError{"uninstall", 0, failure.code, nullptr};
}

// Marks every path as failed, each with its own failure entry, under one shared error; the counts
// and byte totals keep their defaults.
CleanupResult busyResult(const std::vector<std::string>& paths) {
  CleanupResult result;
  result.errors.emplace_back(TrashExecutor::busyError);
  result.failedPaths = paths;
  for (const std::string& path : paths) {
    result.failures.push_back(
        CleanupFailure{path, Path::lastComponent(path), CleanupFailureKind::busy, {}});
  }
  return result;
}

// Takes the source by value and moves its elements over: a caller that passes a named vector
// without moving it pays for a copy and keeps its own.
template <typename T>
void append(std::vector<T>& target, std::vector<T> source) {
  target.insert(target.end(), std::make_move_iterator(source.begin()),
                std::make_move_iterator(source.end()));
}

}  // namespace

// The recycle closure holds its own copy of the context, so it does not depend on the caller's
// object. It reads the last physical ancestor of the captured item unchecked, so a capture must
// hold at least one. The coordinator and the notification centre are plain pointers that the
// configuration does not own.
TrashExecutor::Configuration TrashExecutor::Configuration::live(const PlatformContext& context) {
  return Configuration{
      .context = context,
      .recycle = [context](const ExecutionIdentitySnapshot& item) -> Status {
        // The move renames out of the folder that was checked, never out of whatever the path
        // leads to now.
        const UninstallFileBoundary::Outcome<UninstallFileBoundary::Snapshot> bound =
            UninstallFileBoundary::snapshotExpecting(item.standardizedPath, item.physicalParentPath,
                                                     item.physicalAncestors.back(), item.target);
        // Any failure to bind counts as a changed identity, whatever its cause; only a failed move
        // is translated in detail.
        if (!bound) {
          return Unexpected(changedIdentity());
        }
        UninstallFileBoundary::Outcome<std::string> moved =
            UninstallFileBoundary::move(*bound, std::nullopt, context);
        if (!moved) {
          return Unexpected(recycleError(moved.error()));
        }
        return {};
      },
      .browserCleanupGuard = BrowserCleanupGuard::live().withUserFolders(context.userFolders()),
      .aiToolCleanupGuard = AIToolCleanupGuard::live().withUserFolders(context.userFolders()),
      .occupancyGuard = LiveOccupancy::live(context),
      .orphanSources = OrphanSources::live(context),
      .coordinator = &ResourceMutationCoordinator::shared(),
      .notificationCenter = &NotificationCenter::shared(),
  };
}

TrashExecutor::TrashExecutor(Configuration configuration)
    : configuration_(std::move(configuration)) {}

TrashExecutor::~TrashExecutor() = default;

std::future<CleanupResult> TrashExecutor::trash(std::vector<CleanableItem> items,
                                                ProgressHandler onProgress,
                                                CancellationToken cancellation) {
  // The closure owns its items, callback and token, so the caller may drop theirs at once, but it
  // reaches the configuration through `this`.
  return executor_.submit(
      [this, items = std::move(items), onProgress = std::move(onProgress),
       cancellation = std::move(cancellation)] { return run(items, onProgress, cancellation); });
}

CleanupResult TrashExecutor::run(const std::vector<CleanableItem>& items,
                                 const ProgressHandler& onProgress,
                                 const CancellationToken& cancellation) const {
  // Pointers into `items`, which the queued closure keeps alive for the whole run.
  std::vector<const CleanableItem*> kept;
  for (const CleanableItem& item : items) {
    if (item.isSelected && item.risk != CleanupRisk::skip) {
      kept.push_back(&item);
    }
  }
  if (kept.empty()) {
    return {};
  }
  std::vector<std::string> allPaths;
  for (const CleanableItem* item : kept) {
    append(allPaths, item->allPaths());
  }
  ResourceMutationCoordinator& coordinator = configuration_.coordinator
                                                 ? *configuration_.coordinator
                                                 : ResourceMutationCoordinator::shared();
  // One request covers the paths of all kept items before the first is touched, so a conflict on a
  // single path stops the run as a whole instead of half way through.
  const std::optional<ResourceMutationCoordinator::ScopedLease> lease =
      coordinator.acquireScoped(allPaths);
  // Also the way out when none of the paths is absolute, because the coordinator grants no lease
  // then.
  if (!lease) {
    return busyResult(allPaths);
  }

  // Built once, after the lease is held, and shared by the items, so they are all judged against
  // one resolved home and one inventory. `installedApps` stays without a value unless an orphan
  // takes part, which keeps "not read" distinct from "none found".
  RunInputs inputs{.cancellation = cancellation,
                   .isCancelled = cancellationPoll(cancellation),
                   .installedApps = std::nullopt,
                   .containers = {},
                   .resolvedHome = PathGate::normalize(executionHome())};
  const bool holdsOrphan = std::any_of(kept.begin(), kept.end(), [](const CleanableItem* item) {
    return item->category == CleanupCategory::orphans;
  });
  if (holdsOrphan) {
    const OrphanSources& sources = configuration_.orphanSources;
    inputs.installedApps = sources.installedApps(inputs.isCancelled);
    // The containers are judged against the applications just read, so that list has to be filled
    // first.
    inputs.containers =
        sources.containers(executionHome(), *inputs.installedApps, inputs.isCancelled);
  }

  CleanupResult result;
  const auto report = [&](double fraction) {
    if (onProgress) {
      onProgress(fraction);
    }
  };
  for (std::size_t index = 0; index < kept.size(); ++index) {
    if (cancellation.stop_requested()) {
      break;
    }
    // Counts items begun, not finished: with four items the callback gets 0, 0.25, 0.5 and 0.75
    // here, then 1 after the loop.
    report(static_cast<double>(index) / static_cast<double>(kept.size()));
    ItemOutcome outcome = trashItem(*kept[index], inputs);
    // Worked out before the moves below empty the outcome's lists. An item with no path done, or
    // with any path failed, is not complete: two paths done and one failed add to both lists but
    // leave the cleaned count as it was.
    const bool complete = outcome.failedPaths.empty() && !outcome.succeededPaths.empty();
    result.movedToTrashBytes += outcome.movedToTrashBytes;
    result.freedBytes += outcome.freedBytes;
    append(result.succeededPaths, std::move(outcome.succeededPaths));
    append(result.failedPaths, std::move(outcome.failedPaths));
    append(result.errors, std::move(outcome.errors));
    append(result.failures, std::move(outcome.failures));
    if (complete) {
      ++result.cleanedCount;
      // Names the item by its main path alone, while `succeededPaths` lists the individual paths
      // that were dealt with.
      result.trashedPaths.push_back(kept[index]->path);
    }
  }
  // Sent after a cancelled run too, so a final 1 does not mean that every item was handled.
  report(1.0);
  // Also reached after a cancellation, so paths changed before the stop are still posted. The
  // lease is a local of this function and is still held here; it ends on return.
  CleanupResourceEvents::publish(result.succeededPaths, configuration_.notificationCenter
                                                            ? *configuration_.notificationCenter
                                                            : NotificationCenter::shared());
  return result;
}

}  // namespace corvane
