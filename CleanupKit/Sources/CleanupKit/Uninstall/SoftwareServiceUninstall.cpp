// Uninstalling one application: the rows the user kept, the verified identity of the target and
// the Trash items, handed to the uninstall executor off the main thread.
#include <utility>

#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <CleanupKit/Uninstall/UninstallTargetIdentity.hpp>
#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

// Turns a kept row into the item type the executor takes. Each call makes a new id, so two items
// made from the same row cannot be matched by id; the path is what identifies them.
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
  // Both callers have already dropped the rows the user left out, so whatever arrives here counts
  // as selected.
  item.isSelected = true;
  return item;
}

// Hands the application and its data to the executor as one batch. The work runs on a background
// thread and the completion on the main thread. The executor is captured by reference and must
// outlive the task.
void SoftwareService::uninstall(const InstalledApp& app, const std::vector<ResidualItem>& items,
                                bool forceQuitIfNeeded, UninstallExecutor& executor,
                                std::function<void(CleanupResult)> completion) {
  std::vector<ResidualItem> kept;
  for (const ResidualItem& row : items) {
    // A retention reason outweighs the selection: a row that has one is left out even if it is
    // ticked.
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
    // Built from the kept paths before the executor is called, so it describes the target as it
    // was before anything moved.
    UninstallTargetIdentity identity(app, paths, cancellationPoll(stop));
    // get() blocks this background thread until the executor is done, so the posted result is
    // final.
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

// Splits the work when a package manager, Flatpak or Snap owns the application: `removal` takes
// the application away, then the executor moves the remaining rows to the Trash. Other routes, and
// a managed route without a removal object, go through the plain overload.
void SoftwareService::uninstall(const InstalledApp& app, const std::vector<ResidualItem>& items,
                                const RemovalPlan& plan,
                                std::shared_ptr<const ManagedAppRemoval> removal,
                                bool forceQuitIfNeeded, UninstallExecutor& executor,
                                std::function<void(CleanupResult)> completion) {
  const bool managed = plan.route == RemovalRoute::packageManager ||
                       plan.route == RemovalRoute::flatpak || plan.route == RemovalRoute::snap;
  if (!managed || !removal) {
    uninstall(app, items, forceQuitIfNeeded, executor, std::move(completion));
    return;
  }
  bool removesApp = false;
  std::vector<ResidualItem> data;
  for (const ResidualItem& row : items) {
    if (!row.isSelected || row.retentionReason) {
      continue;
    }
    // The application's own row becomes a flag and stays out of `data`, so the executor is not
    // asked to trash what the package manager removes. With the application and a cache ticked and
    // a settings row unticked, removesApp is true and data holds only the cache.
    if (row.path == app.path) {
      removesApp = true;
    } else {
      data.push_back(row);
    }
  }
  tasks_->start([main = handle(), context = context_, app, data = std::move(data), removesApp, plan,
                 removal = std::move(removal), forceQuitIfNeeded, &executor,
                 completion = std::move(completion)](std::stop_token stop) {
    CleanupResult result;
    if (removesApp) {
      const Expected<void, ManagedAppRemoval::Failure> removed = removal->run(app, plan, stop);
      if (!removed) {
        const std::string& code = removed.error().code;
        // These two codes are reported bare and the others get a prefix: "cancelled" gives
        // "cancelled:<path>", while a code "busy" would give "uninstall_busy:<path>".
        const bool shared = code == "cancelled" || code == "command_failed";
        result.errors.push_back((shared ? code : "uninstall_" + code) + ":" + app.path);
        result.failedPaths.push_back(app.path);
        result.failures.push_back(CleanupFailure{
            app.path, app.name,
            code == "cancelled" ? CleanupFailureKind::cancelled : CleanupFailureKind::unknown,
            removed.error().details});
        // The data stays while the application is still there.
        for (const ResidualItem& row : data) {
          // Kept rows are listed as failed paths with their own error prefix, but get no entry in
          // failures, which holds only the application's.
          result.errors.push_back(std::string(UninstallExecutor::dataPreservedPrefix) + row.path);
          result.failedPaths.push_back(row.path);
        }
      } else {
        // No byte count is set here, since the removal reports none; the byte totals come from the
        // Trash step alone.
        result.cleanedCount = 1;
        result.succeededPaths.push_back(app.path);
      }
    }
    // A failed removal has put app.path into failedPaths, which skips this step. If the
    // application was not among the kept rows, its data is trashed on its own.
    if ((!removesApp || result.failedPaths.empty()) && !data.empty()) {
      std::vector<std::string> paths;
      std::vector<CleanableItem> trashItems;
      for (const ResidualItem& row : data) {
        paths.push_back(row.path);
        trashItems.push_back(uninstallItem(row, app, context));
      }
      UninstallTargetIdentity identity(app, paths, cancellationPoll(stop));
      const CleanupResult moved =
          executor
              .trash(std::move(trashItems), app.path, std::move(identity), forceQuitIfNeeded, stop)
              .get();
      // Added to the count from the removal: one application plus three trashed rows gives 4. The
      // byte totals are assigned because nothing has set them before, and the path lists are
      // appended so the application's entry survives.
      result.cleanedCount += moved.cleanedCount;
      result.movedToTrashBytes = moved.movedToTrashBytes;
      result.freedBytes = moved.freedBytes;
      result.requiresForceQuit = moved.requiresForceQuit;
      result.failures.insert(result.failures.end(), moved.failures.begin(), moved.failures.end());
      result.errors.insert(result.errors.end(), moved.errors.begin(), moved.errors.end());
      result.trashedPaths = moved.trashedPaths;
      result.succeededPaths.insert(result.succeededPaths.end(), moved.succeededPaths.begin(),
                                   moved.succeededPaths.end());
      result.failedPaths.insert(result.failedPaths.end(), moved.failedPaths.begin(),
                                moved.failedPaths.end());
    }
    // Reached on each path through the task, so with no row kept the completion still gets an
    // empty result.
    main.post([result = std::move(result), completion](SoftwareService&) mutable {
      if (completion) {
        completion(std::move(result));
      }
    });
  });
}

}  // namespace corvane
