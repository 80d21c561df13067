// A software service on a hand-driven main queue and virtual time, over scripted inventories
// that hold where a test says until it lets them go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// A place where scripted work waits until the test lets it go; a holder that honours
// cancellation leaves early when its check answers true.
class Latch {
 public:
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  [[nodiscard]] bool isWaiting() const {
    std::lock_guard lock(mutex_);
    return waiting_ > 0;
  }
  // True when released, false when `isCancelled` answered true first.
  bool wait(const std::function<bool()>& isCancelled) {
    std::unique_lock lock(mutex_);
    ++waiting_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!released_ && !(isCancelled && isCancelled()) &&
           std::chrono::steady_clock::now() < deadline) {
      changed_.wait_for(lock, std::chrono::milliseconds(2));
    }
    --waiting_;
    return released_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
  int waiting_ = 0;
};

// One scripted run of a listing: batches reported in order, an optional hold before it returns,
// and the final list. A cancelled hold returns an empty list unless the run reports late.
template <typename Item>
struct ListingScript {
  struct Batch {
    std::vector<Item> items;
  };
  struct Stage {
    std::string token;
  };
  struct Hold {
    std::shared_ptr<Latch> latch;
  };
  using Step = std::variant<Batch, Stage, Hold>;
  std::vector<Step> steps;
  std::vector<Item> result;
  // Goes on after a cancelled hold and returns its result anyway, as a listing that noticed the
  // cancellation too late.
  bool reportsLate = false;
};

// Plays one script per call, recording the calls; an unscripted call returns nothing at once.
template <typename Item>
class ScriptedListing {
 public:
  using Script = ListingScript<Item>;

  void add(Script script) {
    std::lock_guard lock(state_->mutex);
    state_->scripts.push_back(std::move(script));
  }
  [[nodiscard]] int calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }

  // Plays the next script, reporting stages to `onStage` and batches to `onBatch`.
  std::vector<Item> play(const std::function<void(std::string_view)>& onStage,
                         const std::function<void(const std::vector<Item>&)>& onBatch,
                         const std::function<bool()>& isCancelled) const {
    Script script;
    {
      std::lock_guard lock(state_->mutex);
      ++state_->calls;
      if (!state_->scripts.empty()) {
        script = std::move(state_->scripts.front());
        state_->scripts.pop_front();
      }
    }
    for (const auto& step : script.steps) {
      if (const auto* batch = std::get_if<typename Script::Batch>(&step)) {
        onBatch(batch->items);
      } else if (const auto* stage = std::get_if<typename Script::Stage>(&step)) {
        if (onStage) {
          onStage(stage->token);
        }
      } else if (const auto* hold = std::get_if<typename Script::Hold>(&step)) {
        const bool released =
            hold->latch->wait(script.reportsLate ? std::function<bool()>() : isCancelled);
        if (!released && !script.reportsLate) {
          return {};
        }
      }
    }
    return script.result;
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::deque<Script> scripts;
    int calls = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Measures applications as the test says: an answer per path (absent: the listed record as
// measured with 1 MB), holding first on a path's latch when one is set. Records every path it
// was asked for.
class ScriptedSizer {
 public:
  using Answer = std::function<std::optional<InstalledApp>(const std::string& path)>;

  void answer(const std::string& path, std::optional<InstalledApp> record) {
    std::lock_guard lock(state_->mutex);
    state_->answers[path] = std::move(record);
  }
  // Measuring `path` waits for `latch`; with `ignoresCancellation` it finishes after a cancel.
  void hold(const std::string& path, std::shared_ptr<Latch> latch,
            bool ignoresCancellation = false) {
    std::lock_guard lock(state_->mutex);
    state_->holds[path] = {std::move(latch), ignoresCancellation};
  }
  [[nodiscard]] std::vector<std::string> asked() const {
    std::lock_guard lock(state_->mutex);
    return state_->asked;
  }
  // Measurements that have returned.
  [[nodiscard]] int finished() const {
    std::lock_guard lock(state_->mutex);
    return state_->finished;
  }
  // Whether the scan permit was held during every measurement.
  [[nodiscard]] bool alwaysUnderPermit() const {
    std::lock_guard lock(state_->mutex);
    return state_->alwaysUnderPermit;
  }

  [[nodiscard]] std::optional<InstalledApp> measure(const InstalledApp& listed,
                                                    const std::function<bool()>& isCancelled,
                                                    const DiskScanCoordinator& permit) const {
    std::optional<std::pair<std::shared_ptr<Latch>, bool>> hold;
    std::optional<std::optional<InstalledApp>> answer;
    {
      std::lock_guard lock(state_->mutex);
      state_->asked.push_back(listed.path);
      state_->alwaysUnderPermit = state_->alwaysUnderPermit && permit.isHeld();
      if (const auto found = state_->holds.find(listed.path); found != state_->holds.end()) {
        hold = found->second;
      }
      if (const auto found = state_->answers.find(listed.path); found != state_->answers.end()) {
        answer = found->second;
      }
    }
    if (hold && !hold->first->wait(hold->second ? std::function<bool()>() : isCancelled)) {
      return std::nullopt;
    }
    const Finished done(*state_);
    if (answer) {
      return *answer;
    }
    InstalledApp measured = listed;
    measured.bytes = 1'000'000;
    measured.sizeState = AppSizeState::measured;
    return measured;
  }

 private:
  struct State {
    mutable std::mutex mutex;
    int finished = 0;
    std::map<std::string, std::optional<InstalledApp>> answers;
    std::map<std::string, std::pair<std::shared_ptr<Latch>, bool>> holds;
    std::vector<std::string> asked;
    bool alwaysUnderPermit = true;
  };
  // Counts a measurement as finished when it returns.
  class Finished {
   public:
    explicit Finished(State& state) : state_(state) {}
    Finished(const Finished&) = delete;
    Finished& operator=(const Finished&) = delete;
    ~Finished() {
      std::lock_guard lock(state_.mutex);
      ++state_.finished;
    }

   private:
    State& state_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// An application record as the listing reports it (pending, no sizes) or as sized.
inline InstalledApp app(const std::string& name, std::uint64_t bytes = 0,
                        AppSizeState state = AppSizeState::pending,
                        std::uint64_t relatedBytes = 0) {
  InstalledApp made;
  made.name = name;
  made.bundleIdentifier = "com.example." + name;
  made.path = "/Applications/" + name + ".app";
  made.version = "1.0";
  made.bytes = bytes;
  made.relatedBytes = relatedBytes;
  made.sizeState = state;
  return made;
}

inline CliTool tool(const std::string& name, CliToolChannel channel = CliToolChannel::npm,
                    std::uint64_t bytes = 0) {
  return CliTool{.id = "npm:" + name,
                 .displayName = name,
                 .channel = channel,
                 .packageId = name,
                 .programBytes = bytes};
}

// A service over scripted inventories, a temporary data folder and a main queue on virtual time
// that the test drains by hand.
class SoftwareServiceFixture : public ::testing::Test {
 protected:
  using AppScript = ListingScript<InstalledApp>;
  using ToolScript = ListingScript<CliTool>;

  SoftwareServiceFixture() {
    context.dataHome = root / "data";
    context.clock = clock;
  }

  SoftwareService& service() {
    if (!service_) {
      service_ = std::make_unique<SoftwareService>(context, queue, center, permit, inventory());
    }
    return *service_;
  }

  SoftwareService::Inventory inventory() {
    return SoftwareService::Inventory{
        .fetchInstalledApps =
            [listing = appListing](const AppInventory::BatchHandler& onBatch,
                                   const SoftwareService::CancellationCheck& isCancelled) {
              return listing.play({}, onBatch, isCancelled);
            },
        .loadApp =
            [this](const std::string& path, const SoftwareService::CancellationCheck& isCancelled) {
              // The listed record of `path` stands for what the bundle declares.
              return sizer.measure(listedRecord(path), isCancelled, permit);
            },
        .fetchTools =
            [listing = toolListing](const CliToolInventory::StageHandler& onStage,
                                    const CliToolInventory::BatchHandler& onBatch,
                                    const SoftwareService::CancellationCheck& isCancelled) {
              return listing.play(onStage, onBatch, isCancelled);
            },
    };
  }

  // Runs every due task of the main queue; when none is due, moves virtual time on to the next
  // delayed one. True as soon as `condition` holds.
  bool pumpUntil(const std::function<bool()>& condition) {
    return eventually([&] {
      step();
      return condition();
    });
  }

  // Keeps pumping for a while, for checks that something does not happen.
  void pumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Refreshes and waits for the completion; the sizing pass may still run.
  bool refreshAndWait(bool force = true) {
    bool done = false;
    service().refresh(force, [&done] { done = true; });
    return pumpUntil([&done] { return done; });
  }

  // Publishes `apps` and waits until sizing has finished.
  bool publish(std::vector<InstalledApp> apps) {
    setListed(apps);
    appListing.add(AppScript{{}, std::move(apps)});
    return refreshAndWait() && pumpUntil([this] { return !service().isSizingApps(); });
  }

  InstalledApp listedRecord(const std::string& path) const {
    std::lock_guard lock(listedMutex);
    for (const InstalledApp& record : listed) {
      if (record.path == path) {
        return record;
      }
    }
    InstalledApp unknown;
    unknown.path = path;
    return unknown;
  }

  void setListed(std::vector<InstalledApp> apps) {
    std::lock_guard lock(listedMutex);
    listed = std::move(apps);
  }

  [[nodiscard]] std::vector<std::string> names(const std::vector<InstalledApp>& apps) const {
    std::vector<std::string> out;
    for (const InstalledApp& each : apps) {
      out.push_back(each.name);
    }
    return out;
  }

  TemporaryDirectory root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  NotificationCenter center;
  DiskScanCoordinator permit;
  PlatformContext context = PlatformContext::forHome(root / "home");
  ScriptedListing<InstalledApp> appListing;
  ScriptedListing<CliTool> toolListing;
  ScriptedSizer sizer;
  mutable std::mutex listedMutex;
  // What the bundles on "disk" declare, by path; the sizer measures these records.
  std::vector<InstalledApp> listed;

 private:
  void step() {
    if (queue.drain() == 0) {
      if (const auto wait = queue.timeUntilNextTask(); wait && *wait > Clock::Duration::zero()) {
        clock->advance(*wait);
      }
    }
  }

  std::unique_ptr<SoftwareService> service_;
};

}  // namespace corvane::testing
