// Times the two computations the disk map repeats whenever the shown folder or the window
// changes: the squarified layout of 100,000 weights spread over 12 orders of magnitude (goal:
// under 50 ms), and the presentation of a folder with 100,000 children, some of them folders with
// contents of their own (goal: under 100 ms, with and without listing the children first, as the
// model does). The layout runs on one thread; the presentation shares its top-level folders out
// over up to four. Then the presentation of a scanned home: the disk map page benchmark's
// generated tree of 200,000 entries, walked once (about 13,000 entries of every depth).
// Measured, the scanned home (taskset -c 5-8, load 2 to 4, two builds alternated, two rounds of
// three repetitions): before 93 95 102 / 111 113 113 ms, after 50 52 54 / 32 36 36 ms (medians
// 107 and 43 ms; the calling thread's processor time after, 30 to 44 ms). No folder's children
// are read twice in a build (10,838 folders listed, 126,614 child lookups, all distinct), so a
// per-build cache of sorted children would save nothing. What holds the time is looking each
// child up by its path in the snapshot's map (three fifths: probing, comparing and hashing
// paths), then allocating the entries' strings and previews (a fifth); sorting is 3 %. Now the
// top level's folders are built on up to four threads, each with a hue counter of its own whose
// hues are turned on afterwards, and the id lookup sorts ids read once beside their routes (4 to
// 7 ms less on four cores); on one core a build costs what it did. Left out: one list reused for
// every preview's children (no gain above the noise).
//
//   DiskMapBenchmark [--items=100000] [benchmark flags]

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>

#include "../DiskUsageScan/SyntheticTree.hpp"
#include "Support/BenchmarkFlags.hpp"
#include "Views/DiskMap/DiskMapPresentation.hpp"
#include "Views/DiskMap/DiskTreemapLayout.hpp"

namespace corvane::bench {
namespace {

struct Settings {
  std::int64_t items = 100'000;
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"items"});
  return {.items = flags.number("items", Settings{}.items)};
}

// A fixed pseudo-random sequence in [0, 1), so every run lays out the same input.
class Sequence {
 public:
  double next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state_ >> 11) / static_cast<double>(std::uint64_t{1} << 53);
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// Ten to the power of a uniform exponent between `low` and `high`.
std::uint64_t spreadBytes(Sequence& sequence, double low = 0, double high = 12) {
  return static_cast<std::uint64_t>(std::pow(10.0, low + (high - low) * sequence.next())) + 1;
}

void layout(benchmark::State& state, std::int64_t count) {
  Sequence sequence;
  std::vector<DiskTreemapItem> items;
  items.reserve(static_cast<std::size_t>(count));
  for (std::int64_t index = 0; index < count; ++index) {
    items.push_back(
        {"/volume/item" + std::to_string(index), static_cast<double>(spreadBytes(sequence))});
  }
  std::size_t tiles = 0;
  for (auto _ : state) {
    const std::vector<DiskTreemapTile> laidOut =
        DiskTreemapLayout::layout(items, {0, 0, 1600, 1000});
    tiles = laidOut.size();
    benchmark::DoNotOptimize(laidOut.data());
  }
  state.counters["tiles"] = static_cast<double>(tiles);
}

// A folder with `count` children: files of 1 byte to 1 GB, and every 500th child a folder of 40
// files of 100 MB to 10 GB, large enough that the largest folders open as nested containers.
DiskUsageSnapshot wideFolder(std::int64_t count) {
  Sequence sequence;
  DiskUsageSnapshot snapshot;
  snapshot.rootPath = "/big";
  DiskUsageNode& parent = snapshot.nodes["/big"];
  parent.path = "/big";
  parent.isDirectory = true;
  std::uint64_t total = 0;
  std::vector<std::string> children;
  for (std::int64_t index = 0; index < count; ++index) {
    DiskUsageNode child;
    child.path = "/big/entry" + std::to_string(index);
    if (index % 500 == 0) {
      child.isDirectory = true;
      for (int inner = 0; inner < 40; ++inner) {
        DiskUsageNode file;
        file.path = child.path + "/f" + std::to_string(inner);
        file.allocatedBytes = spreadBytes(sequence, 8, 10);
        child.allocatedBytes += file.allocatedBytes;
        child.children.push_back(file.path);
        snapshot.nodes.insertOrAssign(std::move(file));
      }
    } else {
      child.allocatedBytes = spreadBytes(sequence, 0, 9);
    }
    total += child.allocatedBytes;
    children.push_back(child.path);
    snapshot.nodes.insertOrAssign(std::move(child));
  }
  DiskUsageNode& root = snapshot.nodes["/big"];
  root.allocatedBytes = total;
  root.children = std::move(children);
  return snapshot;
}

void presentation(benchmark::State& state, std::int64_t count, bool listChildren) {
  const DiskUsageSnapshot snapshot = wideFolder(count);
  const DiskUsageNode& parent = *snapshot.root();
  const std::vector<DiskUsageNode> listed = snapshot.children("/big");
  std::size_t entries = 0;
  for (auto _ : state) {
    const DiskMapPresentation made =
        listChildren ? DiskMapPresentation::make(parent, snapshot.children("/big"), snapshot, 0)
                     : DiskMapPresentation::make(parent, listed, snapshot, 0);
    entries = made.entryCount();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["children"] = static_cast<double>(listed.size());
}

// The generated home scanned once, its files removed again; nothing when either failed.
const std::optional<DiskUsageSnapshot>& scannedHome() {
  static const std::optional<DiskUsageSnapshot> snapshot = [] {
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("corvane-diskmap-home-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    const std::string home = (root / "home").string();
    std::optional<DiskUsageSnapshot> scanned;
    if (buildSyntheticTree(home, {.folders = 18'000, .files = 182'000}).empty()) {
      scanned = DiskUsageScanner::scanInteractive(home, DiskInteractiveScanOptions::scopeScan(), {},
                                                  {}, [] { return false; });
    }
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return scanned;
  }();
  return snapshot;
}

void presentationOfHome(benchmark::State& state) {
  const std::optional<DiskUsageSnapshot>& snapshot = scannedHome();
  if (!snapshot || snapshot->root() == nullptr) {
    state.SkipWithError("the generated home could not be made or scanned");
    return;
  }
  const DiskUsageNode& root = *snapshot->root();
  std::size_t entries = 0;
  for (auto _ : state) {
    const DiskMapPresentation made =
        DiskMapPresentation::make(root, snapshot->children(root.path), *snapshot, 0);
    entries = made.entryCount();
    benchmark::DoNotOptimize(entries);
  }
  state.counters["entries"] = static_cast<double>(entries);
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  const Settings settings = parseSettings(argc, argv);
  benchmark::RegisterBenchmark("DiskMap/layout", [&](benchmark::State& state) {
    layout(state, settings.items);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DiskMap/presentation", [&](benchmark::State& state) {
    presentation(state, settings.items, false);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(
      "DiskMap/presentation_with_children_listing",
      [&](benchmark::State& state) { presentation(state, settings.items, true); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DiskMap/presentation_of_scanned_home", presentationOfHome)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
