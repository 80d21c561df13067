// The run: selection and order, lease, pre-snapshots, quitting the application, the items in
// order with the residual permission and halting codes, the result and the change notification.
#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <utility>

#include <sys/stat.h>

#include <CleanupKit/Apps/AppBundle.hpp>
#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>

namespace corvane {
namespace {

namespace Boundary = UninstallFileBoundary;
using Boundary::Failure;

// The text a failed item leaves in `errors`.
std::string descriptionOf(const UninstallSystemTrash::Error& error) {
  // A boundary failure describes itself; a platform error without a message still gets a readable
  // text from its domain and code, such as "posix 13".
  if (const auto* failure = std::get_if<Failure>(&error)) {
    return failure->description();
  }
  if (const auto* platform = std::get_if<PlatformError>(&error)) {
    return platform->message.empty() ? platform->domain + " " + std::to_string(platform->code)
                                     : platform->message;
  }
  // Whatever is neither a boundary failure nor a platform error reads as a cancellation.
  return std::string(UninstallExecutor::cancelledError);
}

// Only a boundary failure carries a code to look up, so a platform error or a bare cancellation
// does not halt the later items by itself.
bool halts(const UninstallSystemTrash::Error& error) {
  const auto* failure = std::get_if<Failure>(&error);
  return failure != nullptr &&
         std::find(UninstallExecutor::haltingCodes.begin(), UninstallExecutor::haltingCodes.end(),
                   failure->code) != UninstallExecutor::haltingCodes.end();
}

// A bundle row may carry a size that already saturated, so the total saturates too.
std::uint64_t saturatingAdd(std::uint64_t total, std::uint64_t bytes) {
  // The test subtracts from the maximum rather than adding first: with a total of max - 5, adding
  // 10 gives max instead of wrapping to 4.
  return bytes > std::numeric_limits<std::uint64_t>::max() - total
             ? std::numeric_limits<std::uint64_t>::max()
             : total + bytes;
}

// Only ENOENT counts as missing. Another lstat error, such as a refused directory search, leaves
// the answer at "still there", which keeps the residuals in place. A dangling link also counts as
// present, since lstat does not follow it.
bool isMissing(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

UninstallExecutor::Configuration UninstallExecutor::Configuration::live(
    const PlatformContext& context) {
  // The helper client stays null here on purpose: trashUserLevel asks for the installed one at
  // each privileged move.
  return Configuration{
      .context = context,
      .coordinator = &ResourceMutationCoordinator::shared(),
      .notificationCenter = &NotificationCenter::shared(),
      .aiToolCleanupGuard = AIToolCleanupGuard::live().withUserFolders(context.userFolders()),
      .helperClient = nullptr,
      .procRoot = "/proc",
  };
}

UninstallExecutor::UninstallExecutor(Configuration configuration)
    : configuration_(std::move(configuration)) {}

UninstallExecutor::~UninstallExecutor() = default;

UninstallExecutor& UninstallExecutor::shared() {
  // A function-local static is initialised once even when several threads make the first call
  // together.
  static UninstallExecutor executor(Configuration::live(PlatformContext::shared()));
  return executor;
}

std::future<CleanupResult> UninstallExecutor::trash(
    std::vector<CleanableItem> items, std::string appBundlePath,
    std::optional<UninstallTargetIdentity> targetIdentity, bool forceQuitIfNeeded,
    CancellationToken cancellation) {
  // The task owns its copies of the arguments, because the caller may be gone when it runs. It
  // holds only a plain pointer to the executor, which relies on the destructor finishing queued
  // runs before the configuration goes.
  return executor_.submit([this, items = std::move(items), appBundlePath = std::move(appBundlePath),
                           targetIdentity = std::move(targetIdentity), forceQuitIfNeeded,
                           cancellation = std::move(cancellation)] {
    return run(items, appBundlePath, targetIdentity, forceQuitIfNeeded, cancellation);
  });
}

UninstallTargetIdentity UninstallExecutor::legacyIdentity(std::string_view bundlePath) {
  const std::string fallback = AppOwnership::bundleStem(bundlePath);
  std::optional<std::string> identifier;
  std::optional<std::string> name;
  if (AppBundle::canOpen(bundlePath)) {
    identifier = AppBundle::declaredIdentifier(bundlePath);
    if (const auto info = AppBundle::infoDictionary(bundlePath)) {
      name = AppBundle::infoString(*info, "CFBundleName");
    }
  }
  // For a bundle Foo.app that declares nothing this gives the identifier "unknown.Foo" and the
  // name "Foo". The "unknown." prefix matters later: trashUserLevel skips the identifier
  // comparison for it.
  return UninstallTargetIdentity(identifier.value_or("unknown." + fallback),
                                 name.value_or(fallback), std::string(bundlePath), {});
}

CleanupResult UninstallExecutor::run(const std::vector<CleanableItem>& items,
                                     const std::string& appBundlePath,
                                     const std::optional<UninstallTargetIdentity>& targetIdentity,
                                     bool forceQuitIfNeeded,
                                     const CancellationToken& cancellation) const {
  CleanupResult result;
  const std::string bundleKey = PathGate::normalize(appBundlePath);
  // These point into `items`, which must stay unchanged until the run returns.
  std::vector<const CleanableItem*> kept;
  for (const CleanableItem& item : items) {
    if (item.isSelected) {
      kept.push_back(&item);
    }
  }
  // The bundle has to come first, since its move decides whether the residuals may follow. The
  // partition is stable, so the residuals keep the order they were given in.
  std::stable_partition(kept.begin(), kept.end(), [&](const CleanableItem* item) {
    return PathGate::normalize(item->path) == bundleKey;
  });
  if (kept.empty()) {
    result.errors.emplace_back(nothingSelectedError);
    return result;
  }
  std::vector<std::string> keptPaths;
  for (const CleanableItem* item : kept) {
    keptPaths.push_back(item->path);
  }
  // The bundle's path is leased even when only residuals are selected, so such a run still
  // conflicts with another one working on the same application.
  std::vector<std::string> leasedPaths = keptPaths;
  leasedPaths.push_back(appBundlePath);
  ResourceMutationCoordinator& coordinator = configuration_.coordinator
                                                 ? *configuration_.coordinator
                                                 : ResourceMutationCoordinator::shared();
  // The scoped lease lives until the function returns, so it also covers quitting the application
  // and the change notification. On refusal nothing has been touched yet, and all selected paths
  // are reported as failed.
  const std::optional<ResourceMutationCoordinator::ScopedLease> lease =
      coordinator.acquireScoped(leasedPaths);
  if (!lease) {
    result.errors.emplace_back(busyError);
    result.failedPaths = keptPaths;
    return result;
  }

  const UninstallTargetIdentity target =
      targetIdentity ? *targetIdentity : legacyIdentity(appBundlePath);
  // After the partition a selected bundle can only be at the front, so looking at the first item
  // is enough.
  const bool bundleSelected = PathGate::normalize(kept.front()->path) == bundleKey;
  // Identities are recorded before the application quits, so a file it replaces while quitting
  // is reported as changed rather than moved.
  std::map<std::string, Boundary::Outcome<Boundary::Snapshot>> snapshots;
  // A snapshot that fails is stored with its error instead of ending the run; the loop below
  // reports it when that item's turn comes.
  for (const CleanableItem* item : kept) {
    snapshots.emplace(item->path, Boundary::snapshot(item->path));
  }
  // A run over residuals alone leaves the application running. If the bundle is selected and
  // processes remain, the run ends before the first move and tells the caller that a forced quit
  // is needed.
  if (bundleSelected &&
      quitIfRunning(appBundlePath, forceQuitIfNeeded, cancellation) == QuitOutcome::stillRunning) {
    result.requiresForceQuit = true;
    result.failedPaths = keptPaths;
    result.errors.emplace_back(stillRunningError);
    return result;
  }

  // Without the bundle in the selection the residuals are free to go from the start; with it they
  // wait for its successful move.
  bool residualsAllowed = !bundleSelected;
  bool halted = false;
  for (const CleanableItem* item : kept) {
    const std::string& path = item->path;
    // The loop goes on instead of breaking, so each remaining item gets its own error and failed
    // path.
    if (cancellation.stop_requested() || halted) {
      result.errors.emplace_back(cancelledError);
      result.failedPaths.push_back(path);
      continue;
    }
    const bool isBundle = PathGate::normalize(path) == bundleKey;
    // The bundle's absence is checked again for each residual. If the bundle moved but something
    // has since appeared at its path, for instance a reinstalled copy, the remaining data is kept.
    if (!isBundle && !(residualsAllowed && (!bundleSelected || isMissing(appBundlePath)))) {
      result.errors.push_back(std::string(dataPreservedPrefix) + path);
      result.failedPaths.push_back(path);
      continue;
    }
    MoveOutcome moved = [&]() -> MoveOutcome {
      const auto found = snapshots.find(path);
      if (found == snapshots.end()) {
        return Unexpected(
            UninstallSystemTrash::Error(Failure{std::string(Failure::identityChanged), path}));
      }
      if (!found->second) {
        return Unexpected(UninstallSystemTrash::Error(found->second.error()));
      }
      const Boundary::Snapshot& snapshot = *found->second;
      // When the identity lists embedded extensions, the bundle must also equal the snapshot that
      // identity carries, not just the one taken at the start of this run. This catches a bundle
      // replaced between the two.
      if (isBundle && !target.embeddedExtensions.empty() && target.mainBundleSnapshot != snapshot) {
        return Unexpected(
            UninstallSystemTrash::Error(Failure{std::string(Failure::identityChanged), path}));
      }
      return trashUserLevel(snapshot, target, cancellation);
    }();
    if (moved) {
      ++result.cleanedCount;
      result.movedToTrashBytes = saturatingAdd(result.movedToTrashBytes, item->bytes);
      result.trashedPaths.push_back(path);
      result.succeededPaths.push_back(path);
      // Once the bundle has moved the permission stays granted; a moved residual does not change
      // it.
      residualsAllowed = residualsAllowed || isBundle;
      continue;
    }
    result.errors.push_back(descriptionOf(moved.error()));
    result.failedPaths.push_back(path);
    // A plain assignment is enough: once `halted` is true, later items never get this far to reset
    // it.
    halted = halts(moved.error());
  }
  if (result.cleanedCount == 0 && result.errors.empty()) {
    result.errors.emplace_back(nothingMovedError);
  }
  // Publishing happens after partial failures too, with just the paths that moved. The early
  // returns above publish nothing, having moved nothing.
  CleanupResourceEvents::publish(result.succeededPaths, configuration_.notificationCenter
                                                            ? *configuration_.notificationCenter
                                                            : NotificationCenter::shared());
  return result;
}

}  // namespace corvane
