// The application's one service, over the live inventories, guard probes and executor.
#include <utility>

#include <CleanupKit/AITools/AIConversationInventory.hpp>
#include <CleanupKit/AITools/AIOllamaInventory.hpp>
#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <CleanupKit/AITools/AIToolCleanupScanner.hpp>
#include <CleanupKit/AITools/AIWorktreeInventory.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "Services/AI/AIToolCleanupService.hpp"

namespace corvane {

// Wires the service to its real back ends. The lambdas capture nothing: where one needs the guard,
// the platform context or the software service, it fetches it when called, so no reference taken
// here can go stale. Their `home` parameter is the caller's argument and hides the outer one, so
// each call settles which home it works on.
AIToolCleanupService::Collaborators AIToolCleanupService::live(std::string home) {
  Collaborators collaborators;
  collaborators.scanSection = [](const std::string& home, const std::vector<CliTool>& tools,
                                 Clock::WallTime now, AIDataSection section,
                                 const CancellationPoll& isCancelled) {
    return AIToolCleanupScanner::scan(home, tools, now, section, AIToolCleanupGuard::live(),
                                      isCancelled, PlatformContext::shared());
  };
  collaborators.scanConversations = [](const std::string& home, Clock::WallTime now,
                                       const CancellationPoll& isCancelled) {
    return AIConversationInventory::scan(home, now, false, isCancelled);
  };
  collaborators.scanModels = [](const std::string& home, Clock::WallTime now,
                                const CancellationPoll& isCancelled) {
    return AIOllamaInventory::scan(home, now, isCancelled);
  };
  collaborators.scanWorktrees = [](const std::string& home, Clock::WallTime now,
                                   const CancellationPoll& isCancelled) {
    return AIWorktreeInventory::scan(home, now, {}, isCancelled);
  };
  collaborators.refreshCLI = [](std::function<void()> completion) {
    // The callback is moved along and not run here; the software service decides when it fires.
    SoftwareService::shared().refreshCLI(false, std::move(completion));
  };
  collaborators.cliTools = [] { return SoftwareService::shared().cliTools(); };
  collaborators.processState = [](AITool tool) { return AIToolCleanupGuard::live().state(tool); };
  collaborators.captureOpenFilePaths = [] { return AIToolCleanupGuard::captureOpenFilePaths(); };
  // Takes the open-file snapshot as an argument, so one capture can serve many paths. An empty
  // optional is passed on as it stands and stays distinct from a set that holds no paths.
  collaborators.openFileActivity = [](const std::string& path,
                                      const std::optional<std::set<std::string>>& openPaths) {
    return AIToolCleanupGuard::openFileActivity(path, openPaths);
  };
  collaborators.execute = [](const std::vector<AICleanupCandidate>& candidates,
                             const std::string& home, const ProgressHandler& onProgress) {
    return AIToolCleanupExecutor::execute(candidates, home, onProgress);
  };
  // A plain pointer to the process-wide coordinator: nothing here owns it, and scans draw on the
  // same permits as other users of `shared()`.
  collaborators.permits = &DiskScanCoordinator::shared();
  collaborators.clock = PlatformContext::shared().clock;
  // Can be moved from, since no lambda above captured it.
  collaborators.home = std::move(home);
  return collaborators;
}

AIToolCleanupService& AIToolCleanupService::shared() {
  // Built on the first call, with thread-safe initialization by the language. The home directory
  // is read at that moment and kept for the life of the process.
  static AIToolCleanupService service(live(PlatformContext::shared().homeDirectory),
                                      MainQueue::shared(), NotificationCenter::shared());
  return service;
}

}  // namespace corvane
