// The run around the candidates: lease, progress, release and the change notification; the live
// collaborators; and the revalidation of one resource.
#include <unistd.h>

#include <CleanupKit/AITools/AIOllamaInventory.hpp>
#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/AITools/Detail/AIToolCleanupRun.hpp>
#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::AIToolCleanupExecutor {

// The recycle callback holds its own copy of the context, so it stays usable after the caller's
// context is gone. The conversation proof stays empty on purpose: each run then falls back to the
// one it owns.
Execution Execution::live(const PlatformContext& context) {
  return Execution{
      .cleanupGuard = AIToolCleanupGuard::live().withUserFolders(context.userFolders()),
      .conversationProof = {},
      .modelProof =
          [](const AICleanupCandidate& candidate, const std::string& home,
             const std::set<std::string>& moved) {
            return AIOllamaInventory::validateModel(candidate, home, moved);
          },
      .recycle =
          [context](const AIResource& resource) -> UninstallFileBoundary::Outcome<std::string> {
        return UninstallFileBoundary::move(resource.boundary, std::nullopt, context);
      },
      .context = context,
      .coordinator = &ResourceMutationCoordinator::shared(),
      .notificationCenter = &NotificationCenter::shared(),
      .cancellation = {},
  };
}

CleanupResult execute(const std::vector<AICleanupCandidate>& candidates, std::string_view home,
                      const ProgressHandler& onProgress) {
  const PlatformContext& machine = PlatformContext::shared();
  return execute(
      candidates, home, onProgress,
      Execution::live(machine.homeDirectory == home ? machine
                                                    : PlatformContext::forHome(std::string(home))));
}

CleanupResult execute(const std::vector<AICleanupCandidate>& candidates, std::string_view home,
                      const ProgressHandler& onProgress, const Execution& execution) {
  // Returns before the lease, the progress report and the notification, so an empty list has no
  // effect at all.
  if (candidates.empty()) {
    return {};
  }
  std::vector<std::string> leasePaths;
  bool holdsModel = false;
  for (const AICleanupCandidate& candidate : candidates) {
    for (const AIResource& resource : candidate.resources) {
      leasePaths.push_back(resource.path);
    }
    holdsModel = holdsModel || candidate.kind == AIDataKind::model;
  }
  // One model anywhere in the list is enough to add the whole store to the lease, beside the
  // single resource paths.
  if (holdsModel) {
    leasePaths.push_back(Path::appendingComponent(home, ".ollama/models"));
  }
  ResourceMutationCoordinator& coordinator =
      execution.coordinator ? *execution.coordinator : ResourceMutationCoordinator::shared();
  const auto report = [&](double fraction) {
    if (onProgress) {
      onProgress(fraction);
    }
  };
  // The run lives outside the block because its touched paths and result are read after the lease
  // ends with the block. The change is thus published once this run no longer holds the paths.
  Detail::Run run(execution, std::string(home));
  {
    const std::optional<ResourceMutationCoordinator::ScopedLease> lease =
        coordinator.acquireScoped(leasePaths);
    if (!lease) {
      CleanupResult busy;
      busy.errors.emplace_back("mutation_busy");
      return busy;
    }
    // With four candidates the reports are 0, 0.25, 0.5 and 0.75, then 1.0 after the loop.
    // Cancellation does not leave the loop: each remaining candidate is still settled and records
    // its own error.
    for (std::size_t index = 0; index < candidates.size(); ++index) {
      report(static_cast<double>(index) / static_cast<double>(candidates.size()));
      run.settle(candidates[index]);
    }
  }
  // Touched paths include items that were moved and then put back, since a rollback does not take
  // them off the list.
  CleanupResourceEvents::publish(run.touchedPaths(), execution.notificationCenter
                                                         ? *execution.notificationCenter
                                                         : NotificationCenter::shared());
  report(1.0);
  return std::move(run.result());
}

bool resourceStillMatches(const AIResource& resource) {
  if (!UninstallFileBoundary::validate(resource.boundary) ||
      !AIToolCleanupScanner::isPhysical(resource.path) ||
      resource.boundary.item.owner != static_cast<std::uint32_t>(::getuid())) {
    return false;
  }
  // The recorded byte count is handed to the capture, so size is not compared here; identity and
  // modification time decide.
  const auto fresh = AIResource::capture(resource.path, resource.bytes);
  return fresh && fresh->identity == resource.identity && fresh->modifiedAt == resource.modifiedAt;
}

}  // namespace corvane::AIToolCleanupExecutor
