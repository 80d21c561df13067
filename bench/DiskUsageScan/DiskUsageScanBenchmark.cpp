// Times the interactive disk usage scan over a folder and reports, per scan, the processor time of
// all its threads, its context switches, its first touches of fresh pages (minor faults) and the
// peak memory of the process; the returned snapshot is released outside the measurement, as the
// disk map keeps it. The same run times the scan with one worker, the single-threaded size sum
// over the same tree and the first touch of 64 MiB of fresh memory, and with --compare-peers also
// "du -s" and gdu, so ratios come from one run on a shared machine. After the runs a table gives
// the median of every figure and the ratios the scan is held to:
//   processor time with all workers ≤ 1.3 × that of one worker and of the single-threaded sum,
//   wall time ≤ 0.5 × gdu's, fewer than 1,000 context switches per scan.
// The returned snapshot's own memory (about 200 bytes per kept node) is touched page by page; on a
// virtual machine whose page faults are slow the table's estimate of the share of processor time
// spent on first touches shows how much of the scan's time that is, against the sum, which keeps
// no tree.
// The scan leaves folders' own blocks out (the root's excepted); the line printed first gives the
// sum with them, which is what "du -s --block-size=1" reports.
//
//   DiskUsageScanBenchmark --make-tree=/tmp/tree          builds the synthetic tree and exits
//   DiskUsageScanBenchmark --root=/tmp/tree [--workers=8] [--compare-peers]
//       [--benchmark_repetitions=9 --benchmark_enable_random_interleaving=true]
//
// The comparison with the peers, pinned to the machine's processors so no run gets more of them
// than another:
//   taskset -c 0-7 DiskUsageScanBenchmark --root=/tmp/tree --compare-peers
//       --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
// (one command line).
// Interleaving the repetitions spreads changes of the machine's load evenly over all programs.
// gdu is the Debian package "gdu", GNU time (package "time") gives the peers' peak memory; a peer
// that cannot be run is left out of the table. Without --root the benchmark builds a smaller tree
// in a temporary folder and scans that.
//
// Measured on the anchor tree (20,000 folders, 204,000 files, 2,000 hard links; 141,500 kept
// nodes) with "taskset -c 4-7 ... --compare-peers --benchmark_repetitions=5" and the options
// above, before and after the snapshot kept its nodes in blocks with an index by their own path
// instead of a map keyed by a copy of the path. Load average 4 on 8 shared cores:
//   scan cpu s                1.53 -> 1.22       cpu / one-thread sum    1.80 -> 1.46
//   wall / gdu                0.53 -> 0.45       context switches         459 -> 363
//   faults per scan         17,400 -> 12,600     peak MiB (gdu 210)        80 -> 67
// At load 14-20 the processor-time ratio wandered between 1.7 and 2.1 on both sides; faults
// (16,700-17,400 -> 12,500) and peak memory (79-81 -> 61-63 MiB) did not move with the load.
// Before and after the scan took one worker per processor it may run on (4 under the taskset
// above instead of 8) and the visited-identity sets became open tables, three alternated pairs
// at load 21-30, medians of the pairs:
//   scan cpu s                2.32 -> 2.16       cpu / one-thread sum    1.79 -> 1.76
//   cpu / one worker          1.11 -> 1.11       wall / gdu              0.42 -> 0.34
//   context switches           760 -> 605        faults per scan  11,900 -> 12,500
//   peak MiB (gdu 205)          62 -> 60
// At that load a first touch of a page cost 26-36 us, and first touches were 15-22% of the
// scan's processor time; the one-worker scan alone is about 1.6 x the sum, and about half of
// the difference is those first touches of the snapshot's memory, a third of which holds the
// copies of the child paths in `children`.
// Before and after `children` became one buffer per folder (the folder's path once, then each
// child's name, behind one pointer, so a node shrank from 96 to 80 bytes and lost one allocation
// per kept child) and a folder's record kept its child records as a range instead of a list,
// seven alternated pairs at load 1.9-6.3, medians of the pairs:
//   scan cpu s                1.24 -> 1.11       cpu / one-thread sum    1.40 -> 1.24
//   cpu / one worker          1.05 -> 1.07       wall / gdu              0.39 -> 0.37
//   context switches           116 -> 86         faults per scan  12,700 -> 8,900
//   peak MiB (gdu 207)          61 -> 44         first-touch share       0.13 -> 0.10
// (pairs of the sum ratio 1.80 / 1.43 / 1.40 / 1.37 / 1.40 / 1.23 / 1.48 -> 1.32 / 1.23 / 1.29 /
// 1.20 / 1.32 / 1.06 / 1.24: lower by 0.08-0.48, median 0.17, and still above 1.3 in two pairs; a
// first touch cost 12-16 us, 26 in the first "before" run).
// The buffer held as a std::string alone (32 bytes in every node) gave 9,600 faults and 48 MiB.
// Sized first on the old code through glibc's settings, which the program does not rely on: huge
// pages for the heap (GLIBC_TUNABLES=glibc.malloc.hugetlb=1) cut the one-worker scan's faults from
// 13,000 to 5,500 and its cpu by 8%, but left the scan with workers at 12,000, as their threads'
// heaps are not covered; a large trim threshold, top pad and mmap threshold changed nothing,
// because the benchmark hands freed memory back before each scan, so every scan's memory is fresh
// whatever the heap keeps. What the scan touches is the lever, not how the heap grows. Of the
// faults left, the nodes' blocks and their own paths are about a third each; storage in huge-page
// blocks would reach the nodes only, through the node map's public block type, and was not tried.
// Reading a child list now rebuilds each path from the folder and the name: in the disk map
// benchmark the listing of a folder with 100,000 children went from 32 to 37-39 ms and its
// presentation from 2.4 to 2.6 ms (alternated, load 1.5-1.9; goal 100 ms).

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/mman.h>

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
    total_.minorFaults += usage.minorFaults;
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
    state.counters["minorFaults"] = perRun(static_cast<double>(total_.minorFaults));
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

// Touches fresh memory page by page: what the first use of a page of the scan's snapshot costs on
// this machine at this moment, to read the scan's page faults against.
void firstTouch(benchmark::State& state, const std::string& name) {
  constexpr std::size_t bytes = std::size_t{64} << 20;
  const auto pageSize = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  RunLog log(name);
  for (auto _ : state) {
    log.add(measureHere([&] {
      void* memory =
          ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (memory == MAP_FAILED) {
        return;
      }
      auto* pages = static_cast<volatile char*>(memory);
      for (std::size_t offset = 0; offset < bytes; offset += pageSize) {
        pages[offset] = 1;
      }
      ::munmap(memory, bytes);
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
  double minorFaults = 0;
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
          of([](const ResourceUsage& run) { return run.minorFaults; }),
          of([](const ResourceUsage& run) { return run.peakResidentMiB; })};
}

// The median of every figure of every benchmark, then the ratios the scan is held to.
void printMedians(const std::string& scanName, const std::string& oneWorkerName,
                  const std::string& sumName, const std::string& touchName) {
  std::map<std::string, Medians> medians;
  std::printf("\nmedians per run %32s %8s %8s %8s %9s %9s %8s %7s\n", "", "wall s", "cpu s",
              "sys s", "vol. cs", "invol. cs", "faults", "MiB");
  for (const auto& [name, runs] : recordedRuns()) {
    const Medians& row = medians[name] = mediansOf(runs);
    std::printf("  %-46s %8.3f %8.3f %8.3f %9.0f %9.0f %8.0f %7.1f  (%zu runs)\n", name.c_str(),
                row.wallSeconds, row.cpuSeconds, row.systemSeconds, row.voluntarySwitches,
                row.involuntarySwitches, row.minorFaults, row.peakResidentMiB, runs.size());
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
  if (const auto touch = medians.find(touchName);
      touch != medians.end() && touch->second.minorFaults > 0 && scan.cpuSeconds > 0) {
    const double secondsPerFault = touch->second.cpuSeconds / touch->second.minorFaults;
    std::printf("  %-46s %8.1f\n", "microseconds per first touch of a page", secondsPerFault * 1e6);
    std::printf("  %-46s %8.2f\n", "share of cpu in first touches (estimate)",
                scan.minorFaults * secondsPerFault / scan.cpuSeconds);
  }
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
  const std::string touchName = "Memory/firstTouch64MiB";
  registered("InteractiveScan/withProgress", bench::interactiveScan, settings.root, options, true);
  registered(scanName, bench::interactiveScan, settings.root, options, false);
  registered(oneWorkerName, bench::interactiveScan, settings.root, bench::scopeOptions(1), false);
  registered(sumName, bench::singleThreadSum, settings.root);
  registered(touchName, bench::firstTouch);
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
  bench::printMedians(scanName, oneWorkerName, sumName, touchName);
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  return 0;
}
