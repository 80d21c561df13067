// A scripted junk scanner and a cleanup service on a hand-driven main queue and virtual time.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// Plays one script per scan call: progress tokens and finished groups in script order, holding
// where the script says until released or cancelled. Skipped categories deliver nothing, as the
// real scanner does. A cancelled scan returns nothing, unless the script says it reports late.
class ScriptedScanner {
 public:
  struct Progress {
    double fraction = 0;
    std::string token;
  };
  struct Hold {};
  using Step = std::variant<Progress, CleanupCategoryGroup, Hold>;
  struct Script {
    std::vector<Step> steps;
    // After a cancelled hold, plays the rest and returns its groups anyway.
    bool reportsLate = false;
  };

  void add(Script script) {
    std::lock_guard lock(state_->mutex);
    state_->scripts.push_back(std::move(script));
  }
  // Lets the scan that holds go on.
  void release() {
    std::lock_guard lock(state_->mutex);
    ++state_->releases;
    state_->changed.notify_all();
  }
  [[nodiscard]] bool isHolding() const {
    std::lock_guard lock(state_->mutex);
    return state_->holding;
  }
  [[nodiscard]] std::vector<std::set<CleanupCategory>> calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }

  [[nodiscard]] CleanupService::ScanFunction function() const {
    return [state = state_](JunkScanProfile profile, const std::set<CleanupCategory>& skipping,
                            const CleanupService::GroupCallback& onGroup,
                            const CleanupService::ProgressCallback& onProgress,
                            const CancellationToken& cancellation) {
      EXPECT_EQ(profile, JunkScanProfile::cleanupFull);
      return play(*state, skipping, onGroup, onProgress, cancellation);
    };
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable_any changed;
    std::deque<Script> scripts;
    std::vector<std::set<CleanupCategory>> calls;
    int releases = 0;
    bool holding = false;
  };

  // Waits for a release; false when cancelled first.
  static bool hold(State& state, const CancellationToken& cancellation) {
    std::unique_lock lock(state.mutex);
    state.holding = true;
    const bool released =
        state.changed.wait(lock, cancellation, [&] { return state.releases > 0; });
    if (released) {
      --state.releases;
    }
    state.holding = false;
    return released;
  }

  static std::vector<CleanupCategoryGroup> play(State& state,
                                                const std::set<CleanupCategory>& skipping,
                                                const CleanupService::GroupCallback& onGroup,
                                                const CleanupService::ProgressCallback& onProgress,
                                                const CancellationToken& cancellation) {
    Script script;
    {
      std::lock_guard lock(state.mutex);
      state.calls.push_back(skipping);
      if (!state.scripts.empty()) {
        script = std::move(state.scripts.front());
        state.scripts.pop_front();
      }
    }
    std::vector<CleanupCategoryGroup> found;
    bool cancelled = false;
    for (const Step& step : script.steps) {
      if (const auto* progress = std::get_if<Progress>(&step)) {
        onProgress(progress->fraction, progress->token);
      } else if (const auto* group = std::get_if<CleanupCategoryGroup>(&step)) {
        if (skipping.contains(group->category)) {
          continue;
        }
        onGroup(*group);
        if (!group->items.empty() || group->isPartial) {
          found.push_back(*group);
        }
      } else if (!hold(state, cancellation)) {
        cancelled = true;
        if (!script.reportsLate) {
          return {};
        }
      }
    }
    if (cancelled || cancellation.stop_requested()) {
      return script.reportsLate ? found : std::vector<CleanupCategoryGroup>{};
    }
    onProgress(1, "done");
    return found;
  }

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A service over a scripted scanner, a temporary home and a main queue on virtual time that the
// test drains by hand.
class CleanupServiceFixture : public ::testing::Test {
 protected:
  CleanupServiceFixture() {
    context.dataHome = root / "data";
    context.clock = clock;
  }

  CleanupService& service() {
    if (!service_) {
      service_ = std::make_unique<CleanupService>(scanner.function(), context, queue, center,
                                                  std::move(executor));
    }
    return *service_;
  }

  // Drains the main queue until `condition` holds; false after a generous time.
  bool pumpUntil(const std::function<bool()>& condition) {
    return eventually([&] {
      queue.drain();
      return condition();
    });
  }

  // Starts a scan and waits for its completion.
  bool scan(CleanupService::ScanOptions options = {.force = true}) {
    bool finished = false;
    service().startScan(options, [&finished] { finished = true; });
    return pumpUntil([&finished] { return finished; });
  }

  // A folder item of `bytes` at `relative` under the fixture root, which is created.
  CleanableItem item(const std::string& id, const std::string& relative, std::uint64_t bytes = 4096,
                     CleanupRisk risk = CleanupRisk::safe) {
    CleanableItem made;
    made.id = id;
    made.name = id;
    made.path = root.makeFolder(relative);
    made.bytes = bytes;
    made.risk = risk;
    made.isDirectory = true;
    return made;
  }

  static CleanupCategoryGroup group(CleanupCategory category, std::vector<CleanableItem> items,
                                    bool partial = false) {
    for (CleanableItem& entry : items) {
      entry.category = category;
    }
    return CleanupCategoryGroup{category, std::move(items), partial};
  }

  [[nodiscard]] std::vector<std::string> groupIDs() {
    std::vector<std::string> ids;
    for (const CleanupCategoryGroup& entry : service().groups()) {
      for (const CleanableItem& member : entry.items) {
        ids.push_back(member.id);
      }
    }
    return ids;
  }

  [[nodiscard]] const CleanableItem* find(const std::string& id) {
    for (const CleanupCategoryGroup& entry : service().groups()) {
      for (const CleanableItem& member : entry.items) {
        if (member.id == id) {
          return &member;
        }
      }
    }
    return nullptr;
  }

  TemporaryDirectory root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  NotificationCenter center;
  ScriptedScanner scanner;
  PlatformContext context = PlatformContext::forHome(root / "home");
  // Handed to the service when it is made; absent, the service makes the live one.
  std::unique_ptr<TrashExecutor> executor;

 private:
  std::unique_ptr<CleanupService> service_;
};

}  // namespace corvane::testing
