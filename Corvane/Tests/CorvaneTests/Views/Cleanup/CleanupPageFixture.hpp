// A cleanup page model over a real cleanup service on a fixture machine (home with a freedesktop
// Trash, system root, temporary folder), a scanner that plays the groups a test gives it and can
// hold until released, a main queue on virtual time drained by hand, and a Trash executor whose
// in-use guards see nothing running.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupTestSupport/QuietTrashExecutor.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/Cleanup/CleanupPageModel.hpp"

namespace corvane::testing {

// Plays one list of groups per scan; a scan marked to hold waits for `release` or a cancel.
class PlayedScanner {
 public:
  // Scans queue up and each call of the scan function takes the front one. A scan asked for when
  // the queue is empty finds nothing, yet still counts as a call and reports its end.
  void add(std::vector<CleanupCategoryGroup> groups, bool holds = false) {
    std::lock_guard lock(state_->mutex);
    state_->scans.push_back({std::move(groups), holds});
  }
  // The flag stays set until a holding scan uses it, so a release that comes before the scan
  // reaches its wait is not lost.
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->wake.notify_all();
  }
  [[nodiscard]] int calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }

  // The function captures the shared state and not the scanner, so a copy kept by the service
  // stays valid whatever happens to the scanner object.
  [[nodiscard]] CleanupService::ScanFunction function() const {
    return [state = state_](JunkScanProfile, const std::set<CleanupCategory>& skipping,
                            const CleanupService::GroupCallback& onGroup,
                            const CleanupService::ProgressCallback& onProgress,
                            const CancellationToken& cancellation) {
      // The scan is moved out under the lock and played without it, so the test can call add,
      // calls or release while the callbacks run.
      Scan scan;
      {
        std::unique_lock lock(state->mutex);
        ++state->calls;
        if (!state->scans.empty()) {
          scan = std::move(state->scans.front());
          state->scans.pop_front();
        }
      }
      std::vector<CleanupCategoryGroup> found;
      for (const CleanupCategoryGroup& group : scan.groups) {
        // A skipped group is neither reported nor returned, and it does not trigger the hold: the
        // hold comes after the first group really delivered.
        if (skipping.contains(group.category)) {
          continue;
        }
        onProgress(0.5, std::string(rawValue(group.category)));
        onGroup(group);
        found.push_back(group);
        if (scan.holds) {
          std::unique_lock lock(state->mutex);
          // The wait ends on a release or on a stop request; the stop token wakes it by itself,
          // without a notify.
          state->wake.wait(lock, cancellation, [&] { return state->released; });
          // Using up the release here makes the next holding scan wait for its own, and clearing
          // holds lets the remaining groups of this one pass.
          state->released = false;
          scan.holds = false;
          // A cancelled scan returns nothing and skips the final progress call. What it found
          // before the hold has already gone out through onGroup.
          if (cancellation.stop_requested()) {
            return std::vector<CleanupCategoryGroup>{};
          }
        }
      }
      onProgress(1, "done");
      return found;
    };
  }

 private:
  struct Scan {
    std::vector<CleanupCategoryGroup> groups;
    bool holds = false;
  };
  struct State {
    mutable std::mutex mutex;
    std::condition_variable_any wake;
    std::deque<Scan> scans;
    bool released = false;
    int calls = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Members are destroyed in reverse order, so the page goes before the service, and both before the
// scanner, leases, center, queue and folder they were built on. Keep the two pointers last.
class CleanupPageFixture : public ::testing::Test {
 protected:
  CleanupPageFixture() {
    for (const char* folder : {"home/Library/Caches", "home/.local/share/Trash/files",
                               "home/.local/share/Trash/info", "system/var/log", "tmp"}) {
      root.makeFolder(folder);
    }
    context = PlatformContext::forHome(root / "home", root / "system", root / "tmp");
    // The context shares its clock with the queue, so one advance moves both together.
    context.clock = clock;
  }

  CleanupService& service() {
    if (!service_) {
      service_ = std::make_unique<CleanupService>(
          scanner.function(), context, queue, center,
          std::make_unique<TrashExecutor>(quietTrashConfiguration(context, leases, center)));
    }
    return *service_;
  }

  CleanupPageModel& page() {
    if (!page_) {
      page_ = std::make_unique<CleanupPageModel>(service(), context);
    }
    return *page_;
  }

  // Main queue work runs only when drained, so each poll drains first and then tests the
  // condition. Callers must check the result, which is false when the wait gives up.
  bool pumpUntil(const std::function<bool()>& condition) {
    return eventually([&] {
      queue.drain();
      return condition();
    });
  }

  // Lets the page's scan run to its preview.
  bool scanned() {
    // A preview that is already fresh satisfies this at once; a test that rescans over one must
    // also wait for the scanner's call count.
    return pumpUntil([&] { return service().hasFreshPreview(); });
  }

  [[nodiscard]] std::string home(std::string_view relative) const {
    return Path::appendingComponent(context.homeDirectory, relative);
  }

  // An item for a folder under the home holding one small file.
  CleanableItem item(const std::string& id, const std::string& relative, CleanupCategory category,
                     std::uint64_t bytes = 4096, CleanupRisk risk = CleanupRisk::safe) {
    // The folder must exist because a Trash run acts on the real disk. The byte figure is only
    // claimed: the file holds four bytes whatever the item says.
    const std::string folder = home(relative);
    EXPECT_TRUE(FileSystem::createDirectories(folder, 0755).hasValue()) << folder;
    EXPECT_TRUE(FileSystem::writeAtomically(folder + "/content", "data").hasValue()) << folder;
    return CleanableItem::make({.id = id,
                                .name = Path::lastComponent(folder),
                                .path = folder,
                                .bytes = bytes,
                                .category = category,
                                .risk = risk},
                               context);
  }

  static CleanupCategoryGroup group(CleanupCategory category, std::vector<CleanableItem> items) {
    return CleanupCategoryGroup{category, std::move(items), false};
  }

  TemporaryDirectory root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  NotificationCenter center;
  ResourceMutationCoordinator leases;
  PlayedScanner scanner;
  PlatformContext context;

 private:
  std::unique_ptr<CleanupService> service_;
  std::unique_ptr<CleanupPageModel> page_;
};

}  // namespace corvane::testing
