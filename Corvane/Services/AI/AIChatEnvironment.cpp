/*
 * Lists the installed applications on a worker thread and keeps the last list for a limited time.
 * apps() answers from the entry or posts a fetch to the worker, which posts its result back to the
 * main queue, where the entry is replaced. With apps() called on the main thread, the entry is
 * therefore never shared between threads and needs no lock.
 */
#include "Services/AI/AIChatEnvironment.hpp"

#include <CleanupKit/Apps/AppInventory.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UtilityPriority.hpp>

namespace corvane {

InstalledAppsCache::InstalledAppsCache(Fetch fetch, std::shared_ptr<const Clock> clock,
                                       MainQueue& mainQueue)
    : fetch_(std::move(fetch)),
      clock_(std::move(clock)),
      mainQueue_(mainQueue),
      worker_(std::make_shared<SerialExecutor>("com.corvane.AIChatInventory")) {
  worker_->post([] { lowerCurrentThreadPriority(); });
}

InstalledAppsCache& InstalledAppsCache::shared() {
  static InstalledAppsCache cache(
      [](const std::function<bool()>& isCancelled) {
        return AppInventory::fetchInstalledApps(
            false, false, [](const std::vector<InstalledApp>&) {}, isCancelled,
            PlatformContext::shared());
      },
      std::make_shared<SystemClock>(), MainQueue::shared());
  return cache;
}

void InstalledAppsCache::apps(CancellationToken token,
                              std::function<void(std::vector<InstalledApp>)> completion) {
  // An entry 299 seconds old is served; at exactly 300 it is listed anew. A second call before the
  // first result is in posts a fetch of its own.
  if (entry_ && clock_->now() - entry_->at < lifetime) {
    completion(entry_->apps);
    return;
  }
  // The listing runs to its end even when the turn is stopped; only its result is discarded.
  auto listingStopped = std::make_shared<std::atomic<bool>>(false);
  // The tasks capture `this`, so the cache must outlive them.
  worker_->post([this, fetch = fetch_, token = std::move(token), completion = std::move(completion),
                 listingStopped]() mutable {
    std::vector<InstalledApp> apps = fetch([listingStopped] { return listingStopped->load(); });
    mainQueue_.post([this, token = std::move(token), completion = std::move(completion),
                     apps = std::move(apps)]() mutable {
      if (token.stop_requested()) {
        completion({});
        return;
      }
      // Stamped when the result arrives, so a slow listing does not shorten the entry's life.
      entry_ = Entry{apps, clock_->now()};
      completion(std::move(apps));
    });
  });
}

}  // namespace corvane
