// The checks on one path in their fixed order, the move or removal, and the bookkeeping of one
// item.
#include <CleanupKit/Execution/Detail/TrashExecutorRun.hpp>
#include <CleanupKit/Execution/TrashExecutorIdentity.hpp>
#include <CleanupKit/Execution/TrashExecutorRemoval.hpp>
#include <CleanupKit/Model/CleanupEligibility.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/FreedesktopTrash.hpp>
#include <PlatformKit/MountTable.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

constexpr std::string_view identityUnverifiable = "target_identity_unverifiable";
constexpr std::string_view identityChanged = TrashExecutor::identityChangedError;

// `lstat` does not follow a final link, so a link whose target is gone still counts as existing
// and can be cleaned up. The other two spellings are tried only when that fails.
bool exists(const std::string& path) {
  struct stat status {};
  return ::lstat(Path::standardize(path).c_str(), &status) == 0 ||
         FileSystem::exists(PathGate::normalize(path)) || FileSystem::exists(path);
}

// The file size of a regular file; 0 for a folder, a link and anything unreadable.
std::uint64_t measuredSize(const std::string& path) {
  struct stat status {};
  if (::lstat(Path::standardize(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return 0;
  }
  return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

// Passes a location outside the four personal folders at once. Inside them, the installer package
// rule or the large file rule must allow it. `trashPath` asks this about the physical location,
// because a path that looks harmless as written may lead through a linked folder into Documents.
bool TrashExecutor::mayReachPersonalFolders(std::string_view location,
                                            std::string_view home) const {
  const std::string gateHome(home);
  std::vector<std::string> personal;
  for (const std::string_view folder : {"Documents", "Desktop", "Downloads", "Pictures"}) {
    personal.push_back(Path::appendingComponent(gateHome, folder));
  }
  if (!PathGate::isUnderComponentPrefixes(location, personal)) {
    return true;
  }
  const PlatformContext& context = configuration_.context;
  return PathGate::isSafeInstallerPackageTrashPath(location, gateHome, std::nullopt, context) ||
         PathGate::isAllowedLargeFileTrashPath(location, gateHome, context);
}

// Handles the paths of one item independently: a refused path does not stop the ones after it.
// After a cancellation the loop still runs on, and the first check in `trashPath` refuses each
// remaining path, so every path ends up as failed or succeeded.
TrashExecutor::ItemOutcome TrashExecutor::trashItem(const CleanableItem& item,
                                                    const RunInputs& inputs) const {
  ItemOutcome outcome;
  const std::vector<std::string> paths = item.allPaths();
  for (const std::string& path : paths) {
    trashPath(item, path, inputs, outcome);
  }
  const bool cancelled = inputs.cancellation.stop_requested();
  // `recordedPaths` names the failed paths that already have a detailed failure. The others get a
  // general one here, so no failed path is left without an entry and none gets two.
  for (const std::string& path : outcome.failedPaths) {
    if (!outcome.recordedPaths.contains(path)) {
      outcome.failures.push_back(CleanupFailure{
          path,
          item.name,
          cancelled ? CleanupFailureKind::cancelled : CleanupFailureKind::protectedResource,
          {}});
    }
  }
  // A folder's measured size is 0, so a completely cleaned item counts with its scanned size, in
  // the bucket its paths went to.
  if (outcome.failedPaths.empty() && outcome.succeededPaths.size() == paths.size() &&
      item.bytes != 0) {
    // The scanned size replaces the measured sum and is not added to it. For a folder and a 100
    // byte file scanned at 5000 bytes together, the sum 0 + 100 becomes 5000. When some paths were
    // recycled and others removed, neither branch applies and the measured sums stay, as the
    // scanned size cannot be split between the two.
    if (outcome.recycledPaths == 0) {
      outcome.freedBytes = item.bytes;
    } else if (outcome.removedPaths == 0) {
      outcome.movedToTrashBytes = item.bytes;
    }
  }
  return outcome;
}

// Takes one path through the checks and hands it to `movePath` only if none refuses. Each refusal
// returns at once, so the order decides which reason is reported. The item itself is not moved or
// removed before the last call.
void TrashExecutor::trashPath(const CleanableItem& item, const std::string& path,
                              const RunInputs& inputs, ItemOutcome& outcome) const {
  const std::string lead = item.name + " · " + path + ": ";
  // Adds the path to the failed ones exactly once. With a `failure` it also marks the path as
  // recorded; without one, `trashItem` later adds a general entry.
  const auto refuse = [&](std::string error, std::optional<CleanupFailure> failure = {}) {
    outcome.failedPaths.push_back(path);
    outcome.errors.push_back(std::move(error));
    if (failure) {
      outcome.recordedPaths.insert(path);
      outcome.failures.push_back(std::move(*failure));
    }
  };
  const auto record = [&](CleanupFailureKind kind, std::string_view detail) {
    return CleanupFailure{path, item.name, kind, std::string(detail)};
  };
  const std::string& home = executionHome();

  if (inputs.cancellation.stop_requested()) {
    return refuse(item.name + ": " + std::string(cancelledRefusal) + path);
  }
  // Comes before the existence check, so an orphan path without proof is reported as unproven even
  // when it is already gone.
  if (item.category == CleanupCategory::orphans && !orphanProofHolds(path, inputs)) {
    return refuse(item.name + ": " + std::string(orphanRefusal) + path);
  }
  if (!exists(path)) {
    return refuse(item.name + ": " + std::string(TrashError::missing) + path,
                  record(CleanupFailureKind::missing, {}));
  }
  const std::string blocked = item.name + ": " + std::string(TrashError::blocked) + path;
  // Both conditions are needed for removal for good. An item of the trash category that lies
  // elsewhere goes through the ordinary gate and is recycled.
  const bool inTrash = item.category == CleanupCategory::trash && liesInTrash(path);
  if (!passesGate(item.category, inTrash, path, home, inputs)) {
    return refuse(blocked);
  }
  const std::string changed = lead + std::string(TrashError::changed) + path;
  // Taken before the guards, to give the physical path for the second gate check and the state
  // that the later capture must match.
  const std::optional<ExecutionIdentitySnapshot> first = ExecutionIdentitySnapshot::capture(path);
  if (!first) {
    return refuse(changed, record(CleanupFailureKind::changed, identityUnverifiable));
  }
  // The move takes the physical location, so it must pass the gate as well.
  if (!passesGate(item.category, inTrash, first->physicalPath(), inputs.resolvedHome, inputs) ||
      !mayReachPersonalFolders(first->physicalPath(), inputs.resolvedHome)) {
    return refuse(blocked);
  }
  // Measured before the move, because afterwards the node is no longer at this path.
  const std::uint64_t size = measuredSize(path);
  if (std::optional<std::string> reason =
          configuration_.browserCleanupGuard.blockingReason(path, home)) {
    return refuse(lead + *reason, record(CleanupFailureKind::inUse, *reason));
  }
  // No detailed failure is passed here, so `trashItem` files this refusal as a protected resource,
  // unlike the in-use refusals around it.
  if (std::optional<std::string> reason =
          configuration_.aiToolCleanupGuard.blockingReason(path, home)) {
    return refuse(lead + std::string(aiCleanupPrefix) + *reason);
  }
  // This guard is optional; when none is configured the step is skipped.
  if (configuration_.occupancyGuard) {
    if (std::optional<std::string> reason = configuration_.occupancyGuard(path)) {
      return refuse(lead + *reason, record(CleanupFailureKind::inUse, *reason));
    }
  }
  if (!CleanupEligibility::canMoveToTrash(path)) {
    return refuse(lead + std::string(permissionDeniedCode),
                  record(CleanupFailureKind::permissionDenied, {}));
  }
  // The guards look the path up by name and take time, during which another node may have taken
  // its place. The comparison covers the item, both folder walks and both path strings. An edit of
  // a file in place does not count as a change, since device, inode and file type stay the same.
  const std::optional<ExecutionIdentitySnapshot> second = ExecutionIdentitySnapshot::capture(path);
  if (!second || *second != *first) {
    return refuse(changed, record(CleanupFailureKind::changed, identityChanged));
  }

  if (inTrash &&
      !FreedesktopTrash::hasPrivateFolders(FreedesktopTrash::homeTrash(configuration_.context))) {
    return refuse(lead + std::string(unsafeTrashRefusal),
                  record(CleanupFailureKind::protectedResource, unsafeTrashRefusal));
  }
  // Without the mount table nothing can vouch that no other file system hangs below the item.
  const Result<MountTable> mounts = MountTable::read();
  // The physical path is used because the mount table lists mount points with links resolved. A
  // table that cannot be read refuses the path just like a mount point that was found.
  if (!mounts || mounts->hasMountPointAtOrUnder(second->physicalPath())) {
    return refuse(lead + std::string(mountPointRefusal),
                  record(CleanupFailureKind::protectedResource, mountPointRefusal));
  }
  movePath(item, path, *second, inTrash, size, outcome);
}

// Carries out the move or removal and books the result as either failed or succeeded. Both
// operations receive the captured identity instead of the bare path, so they can check that they
// still act on the node that passed the checks.
void TrashExecutor::movePath(const CleanableItem& item, const std::string& path,
                             const ExecutionIdentitySnapshot& captured, bool removesForGood,
                             std::uint64_t measuredSize, ItemOutcome& outcome) const {
  const std::string lead = item.name + " · " + path + ": ";
  const Status moved = removesForGood ? TrashExecutorRemoval::removeForGood(captured)
                                      : configuration_.recycle(captured);
  if (!moved) {
    const PlatformError& error = moved.error();
    outcome.failedPaths.push_back(path);
    outcome.recordedPaths.insert(path);
    // Gives the same error text and failure kind as a mismatch between the two captures, so a
    // change noticed late is reported like one noticed early.
    if (error.message == identityChangedError) {
      outcome.errors.push_back(lead + std::string(TrashError::changed) + path);
      outcome.failures.push_back(CleanupFailure{path, item.name, CleanupFailureKind::changed,
                                                std::string(identityChanged)});
    } else {
      outcome.errors.push_back(lead + error.message);
      outcome.failures.push_back(
          CleanupFailure{path, item.name, CleanupEligibility::classify(error), error.message});
    }
    return;
  }
  outcome.succeededPaths.push_back(path);
  // The two counters let `trashItem` see which bucket the scanned size belongs to.
  if (removesForGood) {
    outcome.freedBytes += measuredSize;
    ++outcome.removedPaths;
  } else {
    outcome.movedToTrashBytes += measuredSize;
    ++outcome.recycledPaths;
  }
}

// The Trash folder itself does not count, only what lies below it. The path is standardized
// without resolving links, so a link inside the Trash is placed by its own location. The folder is
// compared in two spellings, as callers ask about paths as written and about physical ones.
bool TrashExecutor::liesInTrash(std::string_view path) const {
  const std::string trash = configuration_.context.userTrashFolder();
  const std::string standardized = Path::standardize(path);
  return Path::isStrictlyUnder(standardized, Path::standardize(trash)) ||
         Path::isStrictlyUnder(standardized, PathGate::normalize(trash));
}

// `trashPath` calls this twice with the same `inTrash`, for the path as written and for its
// physical form. An item that only appears to be in the Trash, through a linked folder, fails the
// second call.
bool TrashExecutor::passesGate(CleanupCategory category, bool inTrash, std::string_view path,
                               std::string_view home, const RunInputs& inputs) const {
  // An item in the Trash is judged by where it lies, never by what a link in it points to.
  if (inTrash) {
    return liesInTrash(path);
  }
  const std::optional<std::string> gateHome{std::string(home)};
  // Orphans have a gate of their own that also takes the installed apps; the other categories
  // share the general one.
  if (category == CleanupCategory::orphans) {
    return PathGate::isSafeOrphanToTrash(path, inputs.installedApps, gateHome,
                                         configuration_.context);
  }
  return PathGate::isSafeToTrash(path, gateHome, configuration_.context);
}

}  // namespace corvane
