// Times the two steps of the AI tool cleanup page that run on the GUI thread over a large
// preview: 12,000 saved conversations of three files each, all selected. Regrouping the preview
// (what every merged scan stage, age filter change and cleaning result does; goal: under
// 300 ms) is reached through `setAge`, whose only work is the regrouping; one `toggle` of a
// candidate (goal: under 100 ms). The service lives on this thread, which drains its main queue
// as the GUI thread would.
//
// AIToolCleanup/cleanConversations times one cleaning run of the executor over real files:
// conversation stores of --entries directory entries as the scan counts them (Codex, Claude Code
// and Kimi), scanned, and --cleaned of the sessions spread over the stores moved to a Trash in
// the same temporary folder, with a guard that finds every tool idle (the process and open-file
// probes are not what is measured). Building and scanning the stores is not timed. "files" counts
// the stores' files (a Kimi session folder is one entry holding two), "listed" the sessions the
// page's scan offered and "listingPartial" whether that scan reached its budget; "cleaned" and
// "refused" count the run's candidates.
//
//   AIToolCleanupBenchmark [--conversations=12000] [--entries=12000] [--cleaned=20]
//       [benchmark flags]   (one command line)
//
// Measured on the 15-core development machine (load average 5-13 from other work; pinned to
// cores 8-10, 3 repetitions, medians, two rounds of before and after in turn), before and after
// the conversation proof walked only the session's own store or project folder once per run
// instead of scanning all six stores before every file:
//
//   12,000 entries (13,554 files), 20 cleaned:
//     before: 21.7 / 20.7 s, and all 20 refused ("invalid_catalog": the scan reached its budget)
//     after:  878 / 822 ms, all 20 cleaned
//   10,000 entries (11,240 files), 20 cleaned:
//     before: 44.8 / 39.1 s
//     after:  593 / 599 ms (about 70 times faster)
//
// Every one of the 10,213 sessions at 12,000 entries (--cleaned=100000), after: 10.3 / 9.1 s,
// once each candidate was compared with the run's moves through an index; with the comparison
// sorting all earlier moves again per candidate, one run had not ended after five minutes.

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <CleanupKit/AITools/AIConversationInventory.hpp>
#include <CleanupKit/AITools/AIToolCleanupExecutor.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>

#include "ConversationStores.hpp"
#include "Services/AI/AIToolCleanupService.hpp"
#include "Support/BenchmarkFlags.hpp"

namespace corvane::bench {
namespace {

using namespace std::chrono_literals;

struct Settings {
  std::int64_t conversations = 12'000;
  std::int64_t entries = 12'000;
  std::int64_t cleaned = 20;
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"conversations", "entries", "cleaned"});
  return {.conversations = flags.number("conversations", Settings{}.conversations),
          .entries = flags.number("entries", Settings{}.entries),
          .cleaned = flags.number("cleaned", Settings{}.cleaned)};
}

AIResource file(std::string path, std::uint64_t bytes, std::int64_t inode) {
  AIResource made;
  made.path = std::move(path);
  made.bytes = bytes;
  made.identity = "66306:" + std::to_string(inode) + ":32768";
  made.modifiedAt = Clock::WallTime(std::chrono::seconds(1'735'000'000 + inode));
  // As captured: the item's path, its folder and name are recorded with it.
  made.boundary.path = made.path;
  made.boundary.parentPath = made.path.substr(0, made.path.rfind('/'));
  made.boundary.name = made.path.substr(made.path.rfind('/') + 1);
  return made;
}

// Conversations of three tools as their inventories list them: a transcript, a summary and an
// attachment each, in dated folders, two thirds of them Codex's.
AICleanupInventory conversations(std::int64_t count) {
  AICleanupInventory inventory;
  inventory.candidates.reserve(static_cast<std::size_t>(count));
  for (std::int64_t index = 0; index < count; ++index) {
    const AITool tool =
        index % 3 == 2 ? (index % 2 == 0 ? AITool::claude : AITool::kimi) : AITool::codex;
    const std::string root = "/home/user/." + std::string(rawValue(tool)) + "/sessions";
    const std::string session = "0190a3b2-7c4d-4e8f-9a0b-" + std::to_string(100'000 + index);
    const std::string folder = root + "/2025/" + std::to_string(1 + index % 12) + "/" +
                               std::to_string(1 + index % 28) + "/" + session;
    AICleanupCandidate::Parameters parameters;
    parameters.id = std::string(rawValue(tool)) + ":conversation:" + root + ":" + session;
    parameters.tool = tool;
    parameters.kind = AIDataKind::conversation;
    parameters.title = std::string(rawValue(tool)) + " · " + session;
    parameters.resources = {file(folder + "/rollout.jsonl",
                                 40'000 + static_cast<std::uint64_t>(index % 977), index * 4 + 1),
                            file(folder + "/summary.json", 2'000, index * 4 + 2),
                            file(folder + "/attachments.bin", 9'000, index * 4 + 3)};
    parameters.reason = "conversation_session";
    parameters.lastActivity = parameters.resources.front().modifiedAt;
    parameters.metadata = {{"producer", "conversation_inventory_v1"},
                           {"format", "jsonl"},
                           {"sessionCount", "1"},
                           {"fileCount", "3"},
                           {"storeRoot", root}};
    inventory.candidates.push_back(AICleanupCandidate::make(std::move(parameters)));
  }
  return inventory;
}

// A service whose conversation inventory lists `count` conversations and whose other inventories
// find nothing, scanned into its preview with every conversation selected.
class Preview {
 public:
  explicit Preview(std::int64_t count) : service_(collaborators(count), queue_, notifications_) {
    service_.startScan(false);
    while (service_.phase() != AIToolCleanupService::Phase::preview) {
      queue_.drain();
      std::this_thread::sleep_for(1ms);
    }
    service_.selectAllEligible();
  }

  AIToolCleanupService& service() { return service_; }

 private:
  AIToolCleanupService::Collaborators collaborators(std::int64_t count) {
    AIToolCleanupService::Collaborators c;
    const auto nothing = [](const std::string&, Clock::WallTime, const auto&) {
      return AICleanupInventory();
    };
    c.scanSection = [](const std::string&, const std::vector<CliTool>&, Clock::WallTime,
                       AIDataSection, const auto&) { return AICleanupInventory(); };
    c.scanConversations = [listed = conversations(count)](const std::string&, Clock::WallTime,
                                                          const auto&) { return listed; };
    c.scanModels = nothing;
    c.scanWorktrees = nothing;
    c.refreshCLI = [](std::function<void()> completion) { completion(); };
    c.cliTools = [] { return std::vector<CliTool>(); };
    c.processState = [](AITool) { return AIToolCleanupActivity::idle; };
    c.captureOpenFilePaths = [] {
      return std::optional<std::set<std::string>>(std::set<std::string>());
    };
    c.openFileActivity = [](const std::string&, const std::optional<std::set<std::string>>&) {
      return AIToolCleanupActivity::idle;
    };
    c.execute = [](const std::vector<AICleanupCandidate>&, const std::string&,
                   const AIToolCleanupService::ProgressHandler&) { return CleanupResult(); };
    c.permits = &permits_;
    c.clock = clock_;
    c.home = "/home/user";
    return c;
  }

  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  MainQueue queue_{clock_};
  NotificationCenter notifications_;
  DiskScanCoordinator permits_;
  AIToolCleanupService service_;
};

bool checked(benchmark::State& state, AIToolCleanupService& service, std::int64_t count) {
  if (service.selectedCount() != count) {
    state.SkipWithError("the preview does not hold every conversation selected");
    return false;
  }
  return true;
}

void regroup(benchmark::State& state, std::int64_t count) {
  Preview preview(count);
  AIToolCleanupService& service = preview.service();
  if (!checked(state, service, count)) {
    return;
  }
  for (auto _ : state) {
    service.setAge(AIConversationAge::all, AITool::codex);
    benchmark::DoNotOptimize(service.groups().data());
  }
  state.counters["groups"] = static_cast<double>(service.groups().size());
  state.counters["selected"] = static_cast<double>(service.selectedCount());
}

void toggle(benchmark::State& state, std::int64_t count) {
  Preview preview(count);
  AIToolCleanupService& service = preview.service();
  if (!checked(state, service, count)) {
    return;
  }
  const AICleanupCandidate candidate = service.candidates()[service.candidates().size() / 2];
  for (auto _ : state) {
    service.toggle(candidate);
    benchmark::DoNotOptimize(service.selectedBytes());
  }
  state.counters["selected"] = static_cast<double>(service.selectedCount());
}

// Every `count`-th candidate, `count` of them at most, so that every store has its share.
std::vector<AICleanupCandidate> spread(const std::vector<AICleanupCandidate>& candidates,
                                       std::int64_t count) {
  std::vector<AICleanupCandidate> chosen;
  if (count <= 0 || candidates.empty()) {
    return chosen;
  }
  const std::size_t step =
      std::max<std::size_t>(1, candidates.size() / static_cast<std::size_t>(count));
  for (std::size_t index = 0;
       index < candidates.size() && chosen.size() < static_cast<std::size_t>(count);
       index += step) {
    chosen.push_back(candidates[index]);
  }
  return chosen;
}

void cleanConversations(benchmark::State& state, const Settings& settings) {
  std::int64_t cleaned = 0;
  std::int64_t refused = 0;
  std::int64_t listed = 0;
  std::int64_t files = 0;
  std::int64_t partial = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Made and removed while the clock stands still.
    auto stores = std::make_unique<ConversationStores>(settings.entries);
    const AICleanupInventory inventory = AIConversationInventory::scan(
        stores->home(), SystemClock().now(), false, [] { return false; });
    const std::vector<AICleanupCandidate> chosen = spread(inventory.candidates, settings.cleaned);
    ResourceMutationCoordinator coordinator;
    NotificationCenter center;
    AIToolCleanupExecutor::Execution execution =
        AIToolCleanupExecutor::Execution::live(PlatformContext::forHome(stores->home()));
    execution.cleanupGuard =
        AIToolCleanupGuard([](AITool) { return AIToolCleanupActivity::idle; },
                           [](const std::string&) { return AIToolCleanupActivity::idle; });
    execution.coordinator = &coordinator;
    execution.notificationCenter = &center;
    state.ResumeTiming();
    const CleanupResult result =
        AIToolCleanupExecutor::execute(chosen, stores->home(), {}, execution);
    state.PauseTiming();
    cleaned = result.cleanedCount;
    refused = static_cast<std::int64_t>(chosen.size()) - result.cleanedCount;
    listed = static_cast<std::int64_t>(inventory.candidates.size());
    files = stores->files();
    partial = inventory.issues.empty() ? 0 : 1;
    stores.reset();
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(settings.entries);
  state.counters["files"] = static_cast<double>(files);
  state.counters["listed"] = static_cast<double>(listed);
  state.counters["listingPartial"] = static_cast<double>(partial);
  state.counters["cleaned"] = static_cast<double>(cleaned);
  state.counters["refused"] = static_cast<double>(refused);
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  const Settings settings = parseSettings(argc, argv);
  benchmark::RegisterBenchmark("AIToolCleanup/rebuildGroups", [&](benchmark::State& state) {
    regroup(state, settings.conversations);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("AIToolCleanup/toggle", [&](benchmark::State& state) {
    toggle(state, settings.conversations);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      "AIToolCleanup/cleanConversations",
      [&](benchmark::State& state) { cleanConversations(state, settings); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
