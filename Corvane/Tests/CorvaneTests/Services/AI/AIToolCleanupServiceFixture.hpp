// The AI tool cleanup service on a hand-drained main queue and virtual time, with scripted
// inventories, guard probes and executor.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/AITools/AICleanupSelection.hpp>
#include <CleanupKit/Execution/CleanupResourceEvents.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <TestSupport/Eventually.hpp>

#include "Services/AI/AIToolCleanupService.hpp"

namespace corvane::testing {

using namespace std::chrono_literals;

inline constexpr const char* fixtureHome = "/fixture/home";

// One resource of `bytes` at a path below the fixture home.
inline AIResource resourceAt(const std::string& relative, std::uint64_t bytes) {
  AIResource resource;
  // resourceAt("a", 4) gives the path /fixture/home/a. No such file needs to exist, since the
  // scripted collaborators handle paths as text.
  resource.path = std::string(fixtureHome) + "/" + relative;
  resource.bytes = bytes;
  // Totals tell resources apart by identity.
  resource.identity = "0:" + resource.path;
  return resource;
}

inline AICleanupCandidate candidateOf(const std::string& id, AIDataKind kind, AITool tool,
                                      std::vector<AIResource> resources,
                                      AICandidateState state = AICandidateState::ready) {
  AICleanupCandidate candidate;
  candidate.id = id;
  candidate.kind = kind;
  candidate.tool = tool;
  candidate.title = id;
  candidate.state = state;
  candidate.reason = "cache";
  // Read before the move below, which empties resources. Without resources the path falls back to
  // the home plus the id.
  candidate.contextPath =
      resources.empty() ? std::string(fixtureHome) + "/" + id : resources.front().path;
  candidate.resources = std::move(resources);
  return candidate;
}

// What the scripted collaborators answer; shared with their threads.
struct ScriptedWorld {
  // Take it around the plain members whenever a scan or run may be active; the two counters are
  // atomic and do without it.
  std::mutex mutex;
  std::condition_variable released;
  std::map<std::string, AICleanupInventory> inventories;  // by stage name
  std::map<std::string, int> calls;                       // by stage name
  bool holdModels = false;
  std::map<AITool, AIToolCleanupActivity> processStates;
  std::atomic<int> processQuestions{0};
  std::atomic<int> openFileCaptures{0};
  // Starts as a successful listing with nothing open. Setting nullopt makes openFileActivity
  // answer unknown.
  std::optional<std::set<std::string>> openFiles = std::set<std::string>();
  // Paths the executor fails to move; every other resource path moves.
  std::set<std::string> failing;
  std::vector<std::vector<std::string>> executed;
  AIToolCleanupService::ProgressHandler lastProgress;
  AICleanupInventory refreshedModels;

  // Returns a copy made under the lock, so later changes to the script do not reach a scan that
  // already has its answer. A stage that was never scripted yields an empty inventory, because
  // operator[] creates one.
  AICleanupInventory take(const std::string& stage) {
    std::lock_guard lock(mutex);
    ++calls[stage];
    return inventories[stage];
  }
};

class AIToolCleanupServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  NotificationCenter notifications;
  DiskScanCoordinator permits;
  std::shared_ptr<ScriptedWorld> world = std::make_shared<ScriptedWorld>();
  // Declared last so that it is destroyed first, while the clock, queue, permits and notification
  // centre it uses still exist.
  std::unique_ptr<AIToolCleanupService> service;

  // A derived SetUp must call this before it touches service, which is null until then.
  void SetUp() override {
    service = std::make_unique<AIToolCleanupService>(collaborators(), queue, notifications);
  }

  AIToolCleanupService::Collaborators collaborators() {
    AIToolCleanupService::Collaborators c;
    // The lambdas capture this copy of the shared pointer, not the fixture, so the script lives as
    // long as any of them.
    auto world = this->world;
    c.scanSection = [world](const std::string&, const std::vector<CliTool>&, Clock::WallTime,
                            AIDataSection section, const auto&) {
      return world->take(section == AIDataSection::appData ? "appData" : "cliData");
    };
    c.scanConversations = [world](const std::string&, Clock::WallTime, const auto&) {
      return world->take("conversations");
    };
    c.scanModels = [world](const std::string&, Clock::WallTime,
                           const AIToolCleanupService::CancellationPoll& poll) {
      std::unique_lock lock(world->mutex);
      // The wait gives up the mutex, so a test can clear holdModels meanwhile, and the 2 ms
      // timeout rechecks both the flag and cancellation without a notify. A cancelled wait still
      // counts the call and returns the inventory.
      while (world->holdModels && !poll()) {
        world->released.wait_for(lock, 2ms);
      }
      ++world->calls["models"];
      return world->inventories["models"];
    };
    c.scanWorktrees = [world](const std::string&, Clock::WallTime, const auto&) {
      return world->take("worktrees");
    };
    c.refreshCLI = [](std::function<void()> completion) { completion(); };
    c.cliTools = [] { return std::vector<CliTool>(); };
    c.processState = [world](AITool tool) {
      ++world->processQuestions;
      std::lock_guard lock(world->mutex);
      const auto found = world->processStates.find(tool);
      return found == world->processStates.end() ? AIToolCleanupActivity::idle : found->second;
    };
    c.captureOpenFilePaths = [world] {
      ++world->openFileCaptures;
      std::lock_guard lock(world->mutex);
      return world->openFiles;
    };
    c.openFileActivity = [](const std::string& path,
                            const std::optional<std::set<std::string>>& open) {
      if (!open) {
        return AIToolCleanupActivity::unknown;
      }
      // This is an exact match: an open file below a resource folder does not make the folder in
      // use.
      return open->contains(path) ? AIToolCleanupActivity::inUse : AIToolCleanupActivity::idle;
    };
    c.execute = [world, center = &notifications](const std::vector<AICleanupCandidate>& items,
                                                 const std::string&,
                                                 const AIToolCleanupService::ProgressHandler& p) {
      CleanupResult result;
      std::vector<std::string> ids;
      std::vector<std::string> moved;
      {
        // The lock ends before progress and the announcement go out, so a handler that reads the
        // script cannot deadlock.
        std::lock_guard lock(world->mutex);
        world->lastProgress = p;
        for (const AICleanupCandidate& item : items) {
          ids.push_back(item.id);
          bool whole = true;
          // Resources move one by one, so an item can be split. With c1 and c2 in conv and c2
          // failing, c1 is announced, c2 goes to failedPaths, cleanedCount is not raised and the
          // error reads move_failed:/fixture/home/c1.
          for (const AIResource& resource : item.resources) {
            if (world->failing.contains(resource.path)) {
              whole = false;
              result.failedPaths.push_back(resource.path);
            } else {
              moved.push_back(resource.path);
            }
          }
          result.cleanedCount += whole ? 1 : 0;
          // As the real executor: one "code:path" line per item that was not moved whole.
          if (!whole) {
            result.errors.push_back("move_failed:" + item.contextPath);
          }
        }
        world->executed.push_back(ids);
      }
      p(0.5);
      result.succeededPaths = moved;
      // As the real executor: the moved paths are announced before it returns.
      CleanupResourceEvents::publish(moved, *center);
      return result;
    };
    c.permits = &permits;
    c.clock = clock;
    c.home = fixtureHome;
    return c;
  }

  void drainUntil(const std::function<bool()>& condition) {
    EXPECT_TRUE(eventually([&] {
      queue.drain();
      return condition();
    }));
  }

  void setInventory(const std::string& stage, std::vector<AICleanupCandidate> candidates,
                    std::vector<std::string> issues = {}) {
    std::lock_guard lock(world->mutex);
    // Replaces the stage's whole inventory; the service sees it the next time it reads that stage.
    world->inventories[stage] = AICleanupInventory{std::move(candidates), std::move(issues), {}};
  }

  // A complete scan into preview.
  void scanToPreview() {
    // startScan must have left preview by the time it returns, or a second scan would end this
    // wait at once on the old preview.
    service->startScan(false);
    drainUntil([&] { return service->phase() == AIToolCleanupService::Phase::preview; });
  }

  // Cleans the current selection and waits for the run's result.
  void cleanSelection() {
    // Items and revision are read together, so they match the current state. If the request is
    // refused the phase stays preview and the wait ends at once, so callers have to check the
    // outcome.
    service->cleanSelected(selectedItems(), service->generation());
    drainUntil([&] { return service->phase() == AIToolCleanupService::Phase::preview; });
  }

  [[nodiscard]] std::vector<AICleanupCandidate> selectedItems() const {
    return AICleanupSelection::approved(service->selectedIDs(), service->visibleCandidates());
  }

  // A notification without a paths entry.
  void announceWithoutPaths() {
    notifications.post(std::string(CleanupResourceEvents::didChange));
    queue.drain();
  }

  void announce(std::vector<std::string> paths) {
    // The drain delivers the notification, so its effect shows on return.
    CleanupResourceEvents::publish(std::move(paths), notifications);
    queue.drain();
  }
};

}  // namespace corvane::testing
