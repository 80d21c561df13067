// Times the interactive disk usage scan over a folder and reports what it measured, the processor
// time of all its threads and the peak memory of the process during the scan. The scan leaves
// folders' own blocks out (the root's excepted); the line printed first gives the sum with them,
// which is what "du -s --block-size=1" reports.
//
//   DiskUsageScanBenchmark --make-tree=/tmp/tree          builds the synthetic tree and exits
//   DiskUsageScanBenchmark --root=/tmp/tree [--workers=8] [benchmark flags]
//
// Without --root the benchmark builds a smaller tree in a temporary folder and scans that.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <malloc.h>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>

#include "Support/BenchmarkFlags.hpp"
#include "SyntheticTree.hpp"

namespace corvane::bench {
namespace {

struct Settings {
  std::string root;
  std::string makeTree;
  std::int64_t workers = 0;
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"root", "make-tree", "workers"});
  return {.root = flags.text("root"),
          .makeTree = flags.text("make-tree"),
          .workers = flags.number("workers", 0)};
}

// Peak resident memory in KiB since the last reset (VmHWM).
std::int64_t peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::strtoll(line.c_str() + 6, nullptr, 10);
    }
  }
  return 0;
}

// Hands freed memory back and lowers the peak mark to the current resident size, so the next
// reading covers one scan only.
void resetPeakResident() {
  ::malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// User and system time of every thread of the process, in seconds.
double processCpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// One scan per iteration. With `withProgress` every report reaches a handler, as on the disk map;
// without it no report is built, as in a batch measurement.
void interactiveScan(benchmark::State& state, const std::string& root,
                     const DiskInteractiveScanOptions& options, bool withProgress) {
  std::atomic<std::int64_t> entries = 0;
  const DiskUsageProgressHandler onProgress = [&](const DiskUsageProgress& progress) {
    entries.store(progress.entries, std::memory_order_relaxed);
  };
  std::int64_t peakKiB = 0;
  std::uint64_t allocated = 0;
  std::size_t nodes = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    resetPeakResident();
    const double cpuBefore = processCpuSeconds();
    const DiskUsageSnapshot snapshot = DiskUsageScanner::scanInteractive(
        root, options, {}, withProgress ? onProgress : DiskUsageProgressHandler(),
        [] { return false; });
    cpuSeconds += processCpuSeconds() - cpuBefore;
    peakKiB = std::max(peakKiB, peakResidentKiB());
    allocated = snapshot.root()->allocatedBytes;
    nodes = snapshot.nodes.size();
    benchmark::DoNotOptimize(snapshot);
  }
  if (withProgress) {
    state.counters["entries"] = static_cast<double>(entries.load());
  }
  state.counters["allocatedBytes"] = static_cast<double>(allocated);
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["peakRssMiB"] = static_cast<double>(peakKiB) / 1024.0;
  state.counters["workers"] = static_cast<double>(options.workerCount());
  state.counters["cpuSeconds"] = benchmark::Counter(cpuSeconds, benchmark::Counter::kAvgIterations);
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
  const DiskInteractiveScanOptions scope = DiskInteractiveScanOptions::scopeScan();
  const DiskInteractiveScanOptions options(
      scope.maxDepth(), scope.minRetainedChildBytesAfterShallowDepth(),
      scope.shallowFullRetentionDepth(), scope.maxRetainedSmallChildrenPerDirectory(),
      settings.workers > 0 ? settings.workers : scope.workerCount());
  for (const bool withProgress : {true, false}) {
    benchmark::RegisterBenchmark(
        withProgress ? "InteractiveScan/withProgress" : "InteractiveScan/noProgress",
        bench::interactiveScan, settings.root, options, withProgress)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  bench::printFullSum(settings.root);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  return 0;
}
