// Uninstalling one application: the rows the user kept, the verified identity of the target and
// the Trash items, handed to the uninstall executor off the main thread.
#include <utility>

#include <CleanupKit/Detail/BackgroundTasks.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

CleanableItem SoftwareService::uninstallItem(const ResidualItem& row, const InstalledApp& app,
                                             const PlatformContext& context) {
  const std::string name = row.name();
  CleanableItem item = CleanableItem::make(
      CleanableItem::Parameters{
          .id = UUID().uuidString(),
          .name = name,
          .path = row.path,
          .bytes = row.bytes,
          .category = CleanupCategory::temp,
          .appName = app.name,
          .displayTitle = name,
          .whatIsIt = row.note,
          .ifCleaned = std::string("移入废纸篓，可还原"),
          .risk = CleanupRisk::caution,
      },
      context);
  item.isSelected = true;
  return item;
}

void SoftwareService::uninstall(const InstalledApp& app, const std::vector<ResidualItem>& items,
                                bool forceQuitIfNeeded, UninstallExecutor& executor,
                                std::function<void(CleanupResult)> completion) {
  std::vector<ResidualItem> kept;
  for (const ResidualItem& row : items) {
    if (row.isSelected && !row.retentionReason) {
      kept.push_back(row);
    }
  }
  tasks_->start([main = handle(), context = context_, app, kept = std::move(kept),
                 forceQuitIfNeeded, &executor,
                 completion = std::move(completion)](std::stop_token stop) {
    std::vector<std::string> paths;
    std::vector<CleanableItem> trashItems;
    for (const ResidualItem& row : kept) {
      paths.push_back(row.path);
      trashItems.push_back(uninstallItem(row, app, context));
    }
    UninstallTargetIdentity identity(app, paths, cancellationPoll(stop));
    CleanupResult result =
        executor
            .trash(std::move(trashItems), app.path, std::move(identity), forceQuitIfNeeded, stop)
            .get();
    main.post([result = std::move(result), completion](SoftwareService&) mutable {
      if (completion) {
        completion(std::move(result));
      }
    });
  });
}

}  // namespace corvane
