// Times the refusal of the 150-byte binary property list whose arrays hold the next one twice
// (nesting 24: 2^25 nodes once every reference is followed) by each reader of outside property
// lists: the parser itself, an application bundle's Info.plist, a launch agent and the root
// helper's check of the application it is asked to move. Target: each refusal well under a second
// (it takes milliseconds: the walk over the bytes stops once 200,000 references have been
// followed, before the parser expands anything).
//
// The peer is libplist reading the same kind of list without bounds, at a nesting it survives
// (--peer-nesting, 18 by default: 2^19 nodes); every further level doubles its time and memory, and
// at 24 it takes gigabytes. The "ratio" counter of the peer is its time over the parser's refusal
// of the nesting-24 list, measured in the same run.
//
//   PropertyListBoundsBenchmark [--peer-nesting=18] [benchmark flags]

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <CleanupKit/CliTools/CliAgentDefinition.hpp>
#include <PlatformKit/BundleInfo.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/PropertyListFixtures.hpp>
#include <UninstallHelperCore/FileOperations.hpp>

#include "Support/BenchmarkFlags.hpp"

namespace corvane::bench {
namespace {

constexpr int hostileNesting = 24;

struct Settings {
  int peerNesting = 18;
};

Settings settings;

// The parser's refusal of the hostile list, in seconds per read, for the peer's ratio.
double refusalSeconds = 0;

// A folder holding the hostile list as "Bomb.app/Contents/Info.plist" and as "agent.plist".
class HostileFiles {
 public:
  HostileFiles() {
    char pattern[] = "/tmp/property-list-bounds-XXXXXX";
    root_ = ::mkdtemp(pattern);
    std::filesystem::create_directories(root_ + "/Bomb.app/Contents");
    const std::string bytes = testing::sharedReferencePropertyList(hostileNesting);
    for (const std::string& path : {bundle() + "/Contents/Info.plist", agent()}) {
      const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
      static_cast<void>(::write(file.get(), bytes.data(), bytes.size()));
    }
  }
  HostileFiles(const HostileFiles&) = delete;
  HostileFiles& operator=(const HostileFiles&) = delete;
  ~HostileFiles() { std::filesystem::remove_all(root_); }

  [[nodiscard]] const std::string& root() const { return root_; }
  [[nodiscard]] std::string bundle() const { return root_ + "/Bomb.app"; }
  [[nodiscard]] std::string agent() const { return root_ + "/agent.plist"; }

 private:
  std::string root_;
};

// Times `refuses` each round; the benchmark fails when the hostile list is ever read.
template <typename Refuses>
void timeRefusals(benchmark::State& state, const Refuses& refuses) {
  bool refused = true;
  for (auto _ : state) {
    refused = refuses() && refused;
  }
  if (!refused) {
    state.SkipWithError("the hostile list was read");
  }
}

void BM_ParserRefuses(benchmark::State& state) {
  const std::string bytes = testing::sharedReferencePropertyList(hostileNesting);
  timeRefusals(state, [&] { return !PropertyList::parse(bytes); });
  const auto start = std::chrono::steady_clock::now();
  static_cast<void>(PropertyList::parse(bytes));
  refusalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_BundleInfoRefuses(benchmark::State& state) {
  const HostileFiles files;
  timeRefusals(state, [&] { return !BundleInfo::infoDictionary(files.bundle()); });
}

void BM_LaunchAgentRefuses(benchmark::State& state) {
  const HostileFiles files;
  timeRefusals(state, [&] { return !CliAgentDefinition::read(files.agent(), files.root()); });
}

void BM_HelperApplicationCheckRefuses(benchmark::State& state) {
  const HostileFiles files;
  const UniqueFd folder(::open(files.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  timeRefusals(state,
               [&] { return !FileOperations::validateApplication(folder.get(), "Bomb.app"); });
}

// libplist alone, which copies every reference it follows.
void BM_PeerUnboundedParse(benchmark::State& state) {
  const std::string bytes = testing::sharedReferencePropertyList(settings.peerNesting);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    plist_t tree = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &tree);
    plist_free(tree);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["nesting"] = settings.peerNesting;
  state.counters["nodes"] =
      static_cast<double>((std::uint64_t{1} << (settings.peerNesting + 1)) + 1);
  if (refusalSeconds > 0) {
    state.counters["ratio"] = seconds / refusalSeconds;
  }
}

BENCHMARK(BM_ParserRefuses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BundleInfoRefuses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LaunchAgentRefuses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelperApplicationCheckRefuses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerUnboundedParse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  const corvane::bench::BenchmarkFlags flags(argc, argv, {"peer-nesting"});
  corvane::bench::settings.peerNesting =
      static_cast<int>(flags.number("peer-nesting", corvane::bench::settings.peerNesting));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
