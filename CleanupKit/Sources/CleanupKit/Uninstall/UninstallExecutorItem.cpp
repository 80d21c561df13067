// One item: revalidation, the protected-bundle and uninstall gates, the bundle's own checks, the
// AI tool guard, the user's move and the privileged fallback for the bundle.
#include <sys/stat.h>

#include <CleanupKit/Apps/AppBundle.hpp>
#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/ApplicationRoots.hpp>
#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {
namespace {

namespace Boundary = UninstallFileBoundary;
using Boundary::Failure;
using RouteError = UninstallSystemTrash::Error;

Failure itemFailure(std::string_view code, const std::string& path) {
  return Failure{std::string(code), path, std::nullopt, std::nullopt};
}

Unexpected<RouteError> fail(std::string_view code, const std::string& path) {
  return Unexpected(RouteError(itemFailure(code, path)));
}

// The identifier the bundle reports, with the listing's fallback for one that declares none.
std::optional<std::string> reportedIdentifier(const std::string& bundlePath) {
  // Nothing here compares unequal to any identifier, so a bundle that can no longer be opened is
  // reported as changed.
  if (!AppBundle::canOpen(bundlePath)) {
    return std::nullopt;
  }
  return AppBundle::declaredIdentifier(bundlePath).value_or(AppOwnership::bundleStem(bundlePath));
}

// A desktop application's file or folder is still the one listed under the identifier the
// preview showed.
bool isStillListed(const std::string& path, const std::string& identifier,
                   const PlatformContext& context) {
  // The entry is loaded again from the catalogue rather than taken from the preview. It must still
  // exist, carry the same identifier and still be allowed to go to the Trash.
  const std::optional<InstalledApp> listed = LinuxAppCatalog::load(
      path, false, 0, SizeEnvironment::forContext(context),
      LinuxAppCatalog::Sources::forContext(context, UserDefaults::standard()), {}, context);
  return listed && listed->bundleIdentifier == identifier && listed->canTrashAppBundle;
}

}  // namespace

// Checks run from identity to policy, and the first one that fails decides the reported code. The
// snapshot is validated at the start and again after the slower reads, and only then does the
// user's own move run. The helper is tried last, after a refusal that allowsPrivilegedRoute
// accepts.
UninstallExecutor::MoveOutcome UninstallExecutor::trashUserLevel(
    const Boundary::Snapshot& snapshot, const UninstallTargetIdentity& target,
    const CancellationToken& cancellation) const {
  const PlatformContext& context = configuration_.context;
  const std::string& path = snapshot.path;
  if (Boundary::Outcome<void> valid = Boundary::validate(snapshot); !valid) {
    return Unexpected(RouteError(std::move(valid).error()));
  }
  // The uninstall gate judges where the path really leads, so a link in an allowed place does not
  // open the way to its target. Protection is tested on both forms, since either one may name a
  // protected bundle.
  const std::string resolved = FileSystem::resolvingSymlinks(path);
  if (AppInventory::isProtectedAppBundle(path, context) ||
      AppInventory::isProtectedAppBundle(resolved, context)) {
    return fail(blockedCode, path);
  }
  if (!PathGate::isSafeForUninstall(resolved, target, context)) {
    return Unexpected(RouteError(refusal(snapshot, resolved, target)));
  }
  const bool isBundle = PathGate::normalize(path) == PathGate::normalize(target.originalAppPath);
  // A target with an application extension is checked through its own bundle metadata; other
  // targets, such as a desktop application's file or folder, are checked against the catalogue
  // instead.
  if (isBundle && ApplicationRoots::hasAppExtension(target.originalAppPath)) {
    if (snapshot.item.kind != S_IFDIR) {
      return fail(Failure::identityChanged, path);
    }
    // Identifiers starting with "unknown." are made up by legacyIdentity. For a Foo.app that
    // declares none the target says "unknown.Foo" while reportedIdentifier says "Foo", so
    // comparing them would refuse an unchanged bundle.
    if (!target.bundleID.starts_with("unknown.") && reportedIdentifier(path) != target.bundleID) {
      return fail(Failure::identityChanged, path);
    }
  } else if (isBundle && !isStillListed(path, target.bundleID, context)) {
    return fail(Failure::identityChanged, path);
  }
  // The checks above read the disk and take time; this second validation catches an item swapped
  // while they ran.
  if (Boundary::Outcome<void> valid = Boundary::validate(snapshot); !valid) {
    return Unexpected(RouteError(std::move(valid).error()));
  }
  if (const std::optional<std::string> reason =
          configuration_.aiToolCleanupGuard.blockingReasonForExplicitRemoval(
              snapshot, context.homeDirectory)) {
    return fail("ai_cleanup_" + *reason, path);
  }
  UninstallSystemTrash::Outcome<std::string> moved = UninstallSystemTrash::move(
      snapshot, cancellation, UninstallSystemTrash::ordinaryMove(context));
  if (moved) {
    return {};
  }
  // When the helper may not step in, the caller sees the error of the user's own move.
  if (!allowsPrivilegedRoute(moved.error(), snapshot, isBundle)) {
    return Unexpected(std::move(moved).error());
  }
  const std::shared_ptr<UninstallPrivilegedTrash::Client> client =
      configuration_.helperClient ? configuration_.helperClient
                                  : UninstallPrivilegedTrash::installedClient();
  return UninstallPrivilegedTrash::move(snapshot, cancellation, *client, context);
}

bool UninstallExecutor::allowsPrivilegedRoute(const RouteError& error,
                                              const Boundary::Snapshot& snapshot,
                                              bool isBundle) const {
  const auto* failure = std::get_if<Failure>(&error);
  const PlatformContext& context = configuration_.context;
  // Platform errors and cancellations never reach the helper, nor do residuals. The failure must
  // also name the item itself, since a refusal about another path says nothing about this move.
  if (failure == nullptr || !isBundle || failure->path != snapshot.path ||
      (snapshot.parentPath != context.systemPath("/Applications") &&
       !UninstallPrivilegedTrash::isUnpackagedFolder(snapshot, context))) {
    return false;
  }
  // With the home on another volume the user's move fails already creating that volume's Trash.
  const bool fromRename =
      failure->operation == "renameatx_np" || failure->operation == "trash_directory_lookup";
  // Both conditions are needed: a permission code from any other operation does not qualify, and
  // neither does a rename that failed for another reason, such as crossing volumes.
  return fromRename && (failure->code == Failure::permissionDenied ||
                        failure->code == Failure::operationNotPermitted);
}

// Works out why the gate said no, for the report only; no outcome here lets the item through. The
// codes narrow down in order: not a container, a container whose ownership cannot be read, a
// retention reason prefixed with "uninstall_", and the general code when there is no such reason.
Failure UninstallExecutor::refusal(const Boundary::Snapshot& snapshot,
                                   const std::string& resolvedPath,
                                   const UninstallTargetIdentity& target) const {
  const PlatformContext& context = configuration_.context;
  const std::string normalized = PathGate::normalize(resolvedPath);
  if (!PathGate::isContainerPath(normalized, context)) {
    return itemFailure(blockedCode, snapshot.path);
  }
  // Ownership is read anew, so the reason reflects the container's present state.
  const std::optional<ContainerOwnership> ownership =
      PathGate::freshContainerOwnership(normalized, context);
  if (!ownership) {
    return itemFailure(containerUnverifiedCode, snapshot.path);
  }
  const std::optional<std::string> reason = target.containerRetentionReason(*ownership, false);
  return itemFailure(reason ? "uninstall_" + *reason : std::string(blockedCode), snapshot.path);
}

}  // namespace corvane
