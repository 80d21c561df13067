// Times the byte total of an AI tool cleanup selection, which the page computes again on every
// toggle: 12,000 saved conversations of three files each (36,000 resources), in the order an
// inventory lists them, with a few folders and shared files among them so the nesting, path and
// identity rules all do work. Target: a median under 100 ms per total.
//
//   AIResourceTotalsBenchmark [--conversations=12000] [benchmark flags]
//
// Variants: every path plain ASCII (the usual case), and every conversation folder named with a
// decomposed accent, so each component is composed before it is compared.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <CleanupKit/AITools/AIResourceTotals.hpp>

#include "Support/BenchmarkFlags.hpp"

namespace corvane::bench {
namespace {

struct Settings {
  std::int64_t conversations = 12'000;
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"conversations"});
  return {.conversations = flags.number("conversations", Settings{}.conversations)};
}

AIResource resource(std::string path, std::uint64_t bytes, std::string identity) {
  AIResource made;
  made.path = std::move(path);
  made.bytes = bytes;
  made.identity = std::move(identity);
  return made;
}

// Three files per conversation, spread over dated folders as the tools store them; every 100th
// conversation also lists its whole folder, every 250th repeats a file under a second path.
std::vector<AIResource> selection(std::int64_t conversations, bool decomposed) {
  std::vector<AIResource> resources;
  resources.reserve(static_cast<std::size_t>(conversations) * 3 + 200);
  const std::string accent = decomposed ? "e\xCC\x81" : "e";
  for (std::int64_t index = 0; index < conversations; ++index) {
    const std::string folder = "/home/user/.codex/sessions/2025/" + std::to_string(1 + index % 12) +
                               "/" + std::to_string(1 + index % 28) + "/s" + accent + "ssion-" +
                               std::to_string(index);
    const std::string inode = std::to_string(index * 4);
    resources.push_back(resource(folder + "/rollout.jsonl", 40'000, "66306:" + inode + "1:32768"));
    resources.push_back(resource(folder + "/summary.json", 2'000, "66306:" + inode + "2:32768"));
    resources.push_back(resource(folder + "/attachments.bin", 9'000, "66306:" + inode + "3:32768"));
    if (index % 100 == 0) {
      resources.push_back(resource(folder, 51'000, "66306:" + inode + "0:16384"));
    }
    if (index % 250 == 0) {
      resources.push_back(resource("/home/user/.codex/archive/" + std::to_string(index), 40'000,
                                   "66306:" + inode + "1:32768"));
    }
  }
  return resources;
}

void total(benchmark::State& state, std::int64_t conversations, bool decomposed) {
  const std::vector<AIResource> resources = selection(conversations, decomposed);
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    bytes = AIResourceTotals::bytes(resources);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["resources"] = static_cast<double>(resources.size());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  const Settings settings = parseSettings(argc, argv);
  benchmark::RegisterBenchmark("AIResourceTotals/ascii", [&](benchmark::State& state) {
    total(state, settings.conversations, false);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("AIResourceTotals/decomposed", [&](benchmark::State& state) {
    total(state, settings.conversations, true);
  })->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
