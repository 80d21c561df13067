// Times the interactive disk usage scan over a folder and reports, per scan, the processor time of
// all its threads, its context switches and the peak memory of the process; the returned snapshot
// is released outside the measurement, as the disk map keeps it. The same run times
// the scan with one worker and the single-threaded size sum over the same tree, and with
// --compare-peers also "du -s" and gdu, so ratios come from one run on a shared machine. After the
// runs a table gives the median of every figure and the ratios the scan is held to:
//   processor time with all workers ≤ 1.3 × that of one worker and of the single-threaded sum,
//   wall time ≤ 0.5 × gdu's, fewer than 1,000 context switches per scan.
// The scan leaves folders' own blocks out (the root's excepted); the line printed first gives the
// sum with them, which is what "du -s --block-size=1" reports.
//
//   DiskUsageScanBenchmark --make-tree=/tmp/tree          builds the synthetic tree and exits
//   DiskUsageScanBenchmark --root=/tmp/tree [--workers=8] [--compare-peers]
//       [--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true]
//
// Interleaving the repetitions spreads changes of the machine's load evenly over all programs.
// gdu is the Debian package "gdu"; a peer that cannot be run is left out of the table. Without
// --root the benchmark builds a smaller tree in a temporary folder and scans that.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>

#include "Support/BenchmarkFlags.hpp"
#include "Support/ResourceUsage.hpp"
#include "SyntheticTree.hpp"

namespace corvane::bench {
namespace {

struct Settings {
  std::string root;
  std::string makeTree;
  std::int64_t workers = 0;
  bool comparePeers = false;
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"root", "make-tree", "workers", "compare-peers"});
  return {.root = flags.text("root"),
          .makeTree = flags.text("make-tree"),
          .workers = flags.number("workers", 0),
          .comparePeers = flags.isSet("compare-peers")};
}

// Every measured run by benchmark name, for the table after the runs.
std::map<std::string, std::vector<ResourceUsage>>& recordedRuns() {
  static std::map<std::string, std::vector<ResourceUsage>> runs;
  return runs;
}

// Records one run and accumulates it for the benchmark's counters.
class RunLog {
 public:
  explicit RunLog(std::string name) : name_(std::move(name)) {}

  void add(const ResourceUsage& usage) {
    recordedRuns()[name_].push_back(usage);
    total_.userSeconds += usage.userSeconds;
    total_.systemSeconds += usage.systemSeconds;
    total_.voluntarySwitches += usage.voluntarySwitches;
    total_.involuntarySwitches += usage.involuntarySwitches;
    total_.peakResidentMiB = std::max(total_.peakResidentMiB, usage.peakResidentMiB);
  }

  void report(benchmark::State& state) const {
    const auto perRun = [](double value) {
      return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
    };
    state.counters["cpuSeconds"] = perRun(total_.cpuSeconds());
    state.counters["systemSeconds"] = perRun(total_.systemSeconds);
    state.counters["voluntarySwitches"] = perRun(static_cast<double>(total_.voluntarySwitches));
    state.counters["involuntarySwitches"] = perRun(static_cast<double>(total_.involuntarySwitches));
    state.counters["peakRssMiB"] = total_.peakResidentMiB;
  }

 private:
  std::string name_;
  ResourceUsage total_;
};

DiskInteractiveScanOptions scopeOptions(std::int64_t workers) {
  const DiskInteractiveScanOptions scope = DiskInteractiveScanOptions::scopeScan();
  return {scope.maxDepth(), scope.minRetainedChildBytesAfterShallowDepth(),
          scope.shallowFullRetentionDepth(), scope.maxRetainedSmallChildrenPerDirectory(),
          workers > 0 ? workers : scope.workerCount()};
}

// One scan per iteration. With `withProgress` every report reaches a handler, as on the disk map;
// without it no report is built, as in a batch measurement.
void interactiveScan(benchmark::State& state, const std::string& name, const std::string& root,
                     const DiskInteractiveScanOptions& options, bool withProgress) {
  std::atomic<std::int64_t> entries = 0;
  const DiskUsageProgressHandler onProgress = [&](const DiskUsageProgress& progress) {
    entries.store(progress.entries, std::memory_order_relaxed);
  };
  RunLog log(name);
  std::uint64_t allocated = 0;
  std::size_t nodes = 0;
  for (auto _ : state) {
    // The result is released after the measurement: the disk map keeps it.
    std::optional<DiskUsageSnapshot> snapshot;
    log.add(measureHere([&] {
      snapshot = DiskUsageScanner::scanInteractive(
          root, options, {}, withProgress ? onProgress : DiskUsageProgressHandler(),
          [] { return false; });
    }));
    allocated = snapshot->root()->allocatedBytes;
    nodes = snapshot->nodes.size();
    benchmark::DoNotOptimize(snapshot);
    state.PauseTiming();
    snapshot.reset();
    state.ResumeTiming();
  }
  log.report(state);
  if (withProgress) {
    state.counters["entries"] = static_cast<double>(entries.load());
  }
  state.counters["allocatedBytes"] = static_cast<double>(allocated);
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["workers"] = static_cast<double>(options.workerCount());
}

// The bounded size walk of the junk scanners: one thread, no tree kept.
void singleThreadSum(benchmark::State& state, const std::string& name, const std::string& root) {
  RunLog log(name);
  for (auto _ : state) {
    log.add(measureHere([&] {
      benchmark::DoNotOptimize(DiskUsageScanner::sumAllocatedBytesCountingEntries(
          root, DiskScanBudget(std::numeric_limits<std::int64_t>::max(), 1'000, 3'600),
          [] { return false; }));
    }));
  }
  log.report(state);
}

void peerCommand(benchmark::State& state, const std::string& name,
                 const std::vector<std::string>& command) {
  RunLog log(name);
  for (auto _ : state) {
    const std::optional<ResourceUsage> usage = runCommand(command);
    if (!usage) {
      state.SkipWithError((command.front() + " could not be run").c_str());
      break;
    }
    log.add(*usage);
  }
  log.report(state);
}

// Every block under the root, folders included, as "du -s" counts it.
void printFullSum(const std::string& root) {
  const DiskUsageScanner::CountedAllocatedSum sum =
      DiskUsageScanner::sumAllocatedBytesCountingEntries(
          root, DiskScanBudget(std::numeric_limits<std::int64_t>::max(), 1'000, 3'600),
          [] { return false; });
  std::printf("all blocks below %s (folders included): %llu bytes in %lld entries%s\n",
              root.c_str(), static_cast<unsigned long long>(sum.allocatedBytes),
              static_cast<long long>(sum.entriesVisited), sum.isComplete ? "" : " (incomplete)");
}

struct Medians {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double systemSeconds = 0;
  double voluntarySwitches = 0;
  double involuntarySwitches = 0;
  double peakResidentMiB = 0;
};

Medians mediansOf(const std::vector<ResourceUsage>& runs) {
  const auto of = [&](auto field) {
    std::vector<double> values;
    for (const ResourceUsage& run : runs) {
      values.push_back(static_cast<double>(field(run)));
    }
    return median(values);
  };
  return {of([](const ResourceUsage& run) { return run.wallSeconds; }),
          of([](const ResourceUsage& run) { return run.cpuSeconds(); }),
          of([](const ResourceUsage& run) { return run.systemSeconds; }),
          of([](const ResourceUsage& run) { return run.voluntarySwitches; }),
          of([](const ResourceUsage& run) { return run.involuntarySwitches; }),
          of([](const ResourceUsage& run) { return run.peakResidentMiB; })};
}

// The median of every figure of every benchmark, then the ratios the scan is held to.
void printMedians(const std::string& scanName, const std::string& oneWorkerName,
                  const std::string& sumName) {
  std::map<std::string, Medians> medians;
  std::printf("\nmedians per run %32s %8s %8s %8s %9s %9s %7s\n", "", "wall s", "cpu s", "sys s",
              "vol. cs", "invol. cs", "MiB");
  for (const auto& [name, runs] : recordedRuns()) {
    const Medians& row = medians[name] = mediansOf(runs);
    std::printf("  %-46s %8.3f %8.3f %8.3f %9.0f %9.0f %7.1f  (%zu runs)\n", name.c_str(),
                row.wallSeconds, row.cpuSeconds, row.systemSeconds, row.voluntarySwitches,
                row.involuntarySwitches, row.peakResidentMiB, runs.size());
  }
  if (!medians.contains(scanName)) {
    return;
  }
  const Medians& scan = medians[scanName];
  const auto ratio = [&](const char* label, const std::string& other, double Medians::*field) {
    if (const auto found = medians.find(other);
        found != medians.end() && found->second.*field > 0) {
      std::printf("  %-46s %8.2f\n", label, scan.*field / found->second.*field);
    }
  };
  std::printf("ratios of %s\n", scanName.c_str());
  ratio("cpu / cpu with one worker (goal <= 1.3)", oneWorkerName, &Medians::cpuSeconds);
  ratio("cpu / cpu of the one-thread sum (goal <= 1.3)", sumName, &Medians::cpuSeconds);
  ratio("cpu / cpu of du", "Peer/du", &Medians::cpuSeconds);
  ratio("wall / wall of gdu (goal <= 0.5)", "Peer/gdu", &Medians::wallSeconds);
  ratio("wall / wall of du", "Peer/du", &Medians::wallSeconds);
  ratio("peak memory / peak memory of gdu", "Peer/gdu", &Medians::peakResidentMiB);
  std::printf("  %-46s %8.0f\n", "context switches (goal < 1000)",
              scan.voluntarySwitches + scan.involuntarySwitches);
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane;
  bench::Settings settings = bench::parseSettings(argc, argv);
  if (!settings.makeTree.empty()) {
    const std::string failure = bench::buildSyntheticTree(settings.makeTree, {});
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      return 1;
    }
    return 0;
  }
  std::string scratch;
  if (settings.root.empty()) {
    char pattern[] = "/tmp/corvane-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
      return 1;
    }
    scratch = pattern;
    settings.root = scratch + "/tree";
    const std::string failure = bench::buildSyntheticTree(
        settings.root, {.folders = 2'000, .files = 20'000, .fanOut = 10, .hardLinkEvery = 20});
    if (!failure.empty()) {
      std::fprintf(stderr, "%s\n", failure.c_str());
      return 1;
    }
  }
  const DiskInteractiveScanOptions options = bench::scopeOptions(settings.workers);
  // Each benchmark also gets its own name, under which it records its runs.
  const auto registered = [](const std::string& name, auto function, auto&&... arguments) {
    benchmark::RegisterBenchmark(name.c_str(), function, name, arguments...)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  const std::string scanName = "InteractiveScan/noProgress";
  const std::string oneWorkerName = "InteractiveScan/noProgress/oneWorker";
  const std::string sumName = "SizeSum/singleThread";
  registered("InteractiveScan/withProgress", bench::interactiveScan, settings.root, options, true);
  registered(scanName, bench::interactiveScan, settings.root, options, false);
  registered(oneWorkerName, bench::interactiveScan, settings.root, bench::scopeOptions(1), false);
  registered(sumName, bench::singleThreadSum, settings.root);
  if (settings.comparePeers) {
    registered("Peer/du", bench::peerCommand,
               std::vector<std::string>{"du", "-s", "--block-size=1", settings.root});
    registered("Peer/gdu", bench::peerCommand,
               std::vector<std::string>{"gdu", "--non-interactive", "--no-progress", "--summarize",
                                        settings.root});
  }
  benchmark::Initialize(&argc, argv);
  bench::printFullSum(settings.root);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::printMedians(scanName, oneWorkerName, sumName);
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  return 0;
}
