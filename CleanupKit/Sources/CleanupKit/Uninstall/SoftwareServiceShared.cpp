// The application's one software service and the real inventories it lists with.
#include <CleanupKit/Uninstall/SoftwareService.hpp>

namespace corvane {

// Each function captures its own copy of the context or the tool environment, so the result does
// not depend on the lifetime of the references passed in.
SoftwareService::Inventory SoftwareService::Inventory::live(const PlatformContext& context,
                                                            const CliToolEnvironment& tools) {
  return Inventory{
      .fetchInstalledApps =
          [context](const AppInventory::BatchHandler& onBatch,
                    const CancellationCheck& isCancelled) {
            return AppInventory::fetchInstalledApps(true, false, onBatch, isCancelled, context);
          },
      .loadApp =
          [context](const std::string& path, const CancellationCheck& isCancelled) {
            // Used by the sizing pass for one application at a time, with a time limit passed for
            // each call.
            return AppInventory::loadApp(path, true, AppInventory::listingSizeTimeLimit,
                                         isCancelled, context);
          },
      .fetchTools =
          [tools](const CliToolInventory::StageHandler& onStage,
                  const CliToolInventory::BatchHandler& onBatch,
                  const CancellationCheck& isCancelled) {
            return CliToolInventory::fetchAll(true, onStage, onBatch, isCancelled, tools);
          },
  };
}

// The static is built on the first call, and C++ guarantees that this happens once even when
// several threads call together. Later calls return the same object, so callers share its lists,
// generations and waiting completions.
SoftwareService& SoftwareService::shared() {
  static SoftwareService service(
      PlatformContext::shared(), MainQueue::shared(), NotificationCenter::shared(),
      DiskScanCoordinator::shared(),
      Inventory::live(PlatformContext::shared(),
                      CliToolEnvironment::forContext(PlatformContext::shared())));
  return service;
}

}  // namespace corvane
