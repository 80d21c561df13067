// The disk map page scanning a generated home of 200,000 entries (18,000 folders, 182,000 files,
// some hard links): the wall time from the rescan command to the final map, the application's
// processor time over it and its resident memory growth, beside the same scan alone in this
// process in the same run. Each run starts a private X server (Xvfb) and the application with
// fresh temporary and XDG folders and the generated tree as its home, skips the first-run guide,
// opens the disk map page (Ctrl+4), chooses the home as its scope through the folder chooser
// (Ctrl+O, the path typed, Return), moves the pointer off the window, lets it settle and presses
// Ctrl+R. The application falls quiet at the end of the last 100 ms in which it used more than a
// fifth of a core, followed by two quiet seconds (`quietSeconds`, and the processor time, are
// taken there); the final map is the last frame it swapped by the end of the window after that
// one (`wallSeconds`; the application writes each frame's moment when CORVANE_FRAME_TIMES_FILE is
// set; a build that does not is measured to the quiet point, as every figure below was until the
// last paragraph). Its renderers are Qt Quick's software one and OpenGL drawn by Mesa's llvmpipe.
// Goals: the final map within 1.5 x the scan alone's wall time, with at most 2 x its processor
// time.
// Measured (taskset -c 4-14, one run of each build in one session through --previous, the tree
// warm in the page cache; wall s / processor s / resident growth MiB). "After" in the first
// session is the map's tiles sharing one context menu and live reports coalesced; in the later
// two also the walk copying its partial snapshot only for a report due to be drawn:
//                       load 4                load 15               load 4 to 9
//   scan alone          0.11 / 0.66 / +34     0.20 / 0.86 / +33     0.16 / 0.87 / +34
//   before, software    0.85 / 1.37 / +241    1.25 / 1.85 / +243    1.14 / 1.82 / +243
//   before, OpenGL      1.97 / 1.96 / +280    2.18 / 2.45 / +281    1.77 / 2.43 / +263
//   after, software     0.53 / 0.96 / +190    0.85 / 1.31 / +178    0.74 / 1.43 / +172
//   after, OpenGL       1.33 / 1.52 / +215    1.46 / 1.89 / +197    1.37 / 1.93 / +194
// A scan this short shows no live map (the first comes after 0.85 s), so nearly all of the
// page's cost is the final map; the scan alone asks for no progress reports, the page's does.
// The wall-time goal is not met: 4.3 to 4.8 x the scan's with the software renderer, 7 to 12 x
// under OpenGL. Processor time is 1.5 to 1.6 x the scan's with the software renderer (within the
// goal) and 2.2 to 2.3 x under OpenGL.
// Where the main thread's time goes at the final map (perf, software renderer, before): the
// tiles' delegates 46 % (of which a context menu with five items per tile was most), the
// presentation 27 %; after the shared menu, the presentation 42 % and the delegates 18 %. The
// presentation's cost and most of the memory are its entry lookup: heaptrack (after the shared
// menu) finds a peak of 74 MiB in 430,000 copies of entries, as every entry is stored again in
// `entriesByID` with its whole nested subtree, at every depth.
// Then the lookup keeps each entry once, as the route of child positions that leads to it in the
// nested entries (one copy of 13,200 entries instead of about 430,000), no live map is made while
// the main thread still builds the previous one, and a tile makes its header only as a container
// and its label only as a leaf (about a third fewer items per tile, the same pixels). Measured
// with taskset -c 2-5, load 2 to 5, two builds alternated through --previous in each session,
// three runs of each (wall s / processor s / resident growth MiB, ranges over the sessions):
//   scan alone           0.17-0.23 / 0.58-0.72 / +33
//   before, software     0.63-0.74 / 1.07-1.19 / +172
//   before, OpenGL       0.74-1.35 / 1.27-1.63 / +195 to +200
//   lookup, software     0.45-0.75 / 0.88-1.13 / +81 to +88
//   lookup, OpenGL       0.64-1.37 / 1.16-1.55 / +105 to +113
//   tiles, software      0.44 0.44 0.53 / 0.81 0.85 0.98 / +71 to +73
//   tiles, OpenGL        1.14 1.14 1.24 / 1.12 1.16 1.28 / +96 to +98
// ("lookup" is the first two changes, "tiles" all three, in one session with "lookup" as
// --previous: 0.53 0.54 / 0.98 1.03 / +82 and 1.24 1.24 1.34 / 1.50 1.50 1.55 / +107.) The wall
// time steps by the 100 ms windows of the quiet point, and OpenGL runs of one build fall near
// 0.7 or near 1.3 s. Memory is halved; the wall-time goal is still not met: 2.2 to 2.8 x the
// scan's with the software renderer, 5 to 6.5 x under OpenGL; processor time 1.3 to 1.6 x and
// 1.8 to 2.1 x. The live-map change does not show here: a scan this short makes no live map.
// Where the final map's time goes now (the main thread timed in an instrumented build, four
// final maps of each build): the presentation 91 to 119 ms (132 to 209 ms before; in process,
// DiskMapBenchmark's presentation_of_scanned_home, 92 ms on one core, of which perf puts about
// three fifths in node lookups, every child of every folder shown or previewed, and the rest in
// copying nodes into entries and sorting), the layout 5 to 8 ms, and resetting the tile model,
// where the repeater makes the 199 tiles' delegates, 52 to 102 ms; then drawing them. With no
// tile delegates at all (the repeater given no model, same session, two runs): 0.33 0.33 /
// 0.76 0.81 / +56 with the software renderer and 0.34 0.44 / 0.76 0.87 / +58 under OpenGL, so
// the tiles cost about 0.2 s and 0.25 s of processor time with the software renderer and 0.8 s
// and 0.5 s under OpenGL, most of it in drawing them; even tiles drawn by one item would leave
// the page at about 1.7 x the scan unless the presentation shrinks too.
// Until then the pointer rested where the X server puts it, over the map: the tile under it
// showed its detail strip (150 ms of fading frames) and then its tooltip 0.7 s later, and the
// quiet point waited for both (1.14 s under OpenGL in one run). The pointer now waits beyond the
// window; the same build, taskset -c 2-7, load 1 to 2, three runs: software 0.43 0.44 0.44 s,
// OpenGL 0.43 0.44 0.44 s, the scan alone 0.14 s; processor time 0.91-0.96 and 0.97-1.07 s.
// Then the presentation builds the top level's folders on up to four threads (in process 107 to
// 43 ms on four cores; no folder's children were being read twice, so caching them would not
// help: the cost is looking children up by path). With taskset -c 5-8, load 2 to 5, the two
// builds through --previous, randomly interleaved, two sessions of three and four runs (wall s /
// processor s / resident growth MiB):
//   scan alone           0.17-0.21 / 0.57-0.70 / +33
//   before, software     0.44 0.53 0.67, 0.43 0.53 0.54 0.54 / 0.91-1.09 / +70 to +71
//   after, software      0.43 0.43 0.44, 0.44 0.44 0.44 0.44 / 0.86-1.00 / +65 to +67
//   before, OpenGL       0.54 0.54 0.54, 0.44 0.44 0.53 0.64 / 0.91-1.19 / +85 to +91
//   after, OpenGL        0.53 0.54 0.54, 0.44 0.54 0.57 0.66 / 1.02-1.25 / +82 to +88
// With the software renderer the final map now comes one 100 ms window earlier in most runs
// (medians 0.53 and 0.44 s, 2.2 x the scan's); under OpenGL drawing hides the gain. The threads
// do the same work, so processor time stays.
// Separately, on the same base:
// Then a tile makes only what its kind shows (a container its header, a small leaf its title, a
// larger one its label, a large one its preview or share), not a hidden share and small title,
// a preview repeater and font metrics on every tile, and one focus ring and one tooltip, moved
// onto the focused or hovered tile, serve the map (the same pixels). Resetting the tile
// model, timed in an instrumented build: the QML tests' fixture home, 52 tiles, 16.7 to 23.5 ms
// before and 8.9 to 13.6 ms after (three alternated runs, means of 61 resets: about 0.4 and
// 0.2 ms a tile); this page's 199 tiles 41 to 92 ms before, 31 to 48 ms after (four and two
// final maps). The page, taskset -c 9-12, load 2 to 5, two builds through --previous, three runs
// of each in each session (wall s / processor s / resident growth MiB):
//                     in turn                             interleaved
//   before, software  0.43 0.44 0.54 / 0.87 0.92 0.98 / +69  0.43 0.54 0.54 / 0.93 1.00 1.03 / +71
//   before, OpenGL    0.54 0.54 0.54 / 1.01 1.05 1.08 / +85  0.53 0.54 0.66 / 1.02 1.04 1.15 / +87
//   after, software   0.43 0.45 0.46 / 0.86 0.90 0.94 / +66  0.43 0.43 0.55 / 0.87 0.93 1.05 / +67
//   after, OpenGL     0.44 0.53 0.54 / 0.97 0.98 1.06 / +82  0.65 0.66 0.78 / 1.14 1.14 1.20 / +82
// (the scan alone 0.18 to 0.22 s; a third session, interleaved, load 1 to 2: before 0.44 0.54 0.57
// / 0.90 0.96 1.05 / +71 and 0.54 0.54 0.54 / 1.00 1.02 1.13 / +89, after 0.43 0.44 0.54 / 0.80
// 0.90 0.99 / +67 and 0.54 0.54 0.55 / 1.08 1.09 1.11 / +83). Memory falls by 3 to 6 MiB; the 30 to
// 50 ms the tiles no longer take are under the 100 ms steps of the quiet point and the spread of
// OpenGL runs, so the wall time shows no gain above the noise: 2.3 to 3 x the scan's. What is left
// of a tile is its face, its click area, its accessible facts and the label's texts and symbols
// (each symbol a painted item of its own, two on a container's header), then drawing them.
// Both together, and the final map taken at its frame (taskset -c 2-7, load 4 to 7, three runs,
// wall s to the frame / to the quiet point / processor s / resident growth MiB):
//   scan alone   0.15 0.15 0.20 / - / 0.69-0.77 / +33
//   software     0.33 0.34 0.36 / 0.34 0.35 0.37 / 0.93-0.97 / +64
//   OpenGL       0.37 0.38 0.45 / 0.43 0.44 0.45 / 1.06-1.12 / +79 to +81
// 2.3 x the scan's with the software renderer and 2.5 x under OpenGL (medians); the goal is not
// met. After the scan, whose final snapshot the scan alone builds too, the main thread builds the
// presentation (about 40 ms over four threads, three fifths of it looking children up by path
// in the snapshot), makes the tiles (30 to 50 ms) and draws them.
//
//   DiskMapPageBenchmark [--app=<corvane>] [--previous=<corvane>] [--settle=4]
//       [benchmark flags, e.g. --benchmark_repetitions=3
//        --benchmark_enable_random_interleaving=true]
//
// --previous adds the same runs of another build, so two builds alternate in one session. Measure
// optimised builds. Needs Xvfb and xdotool (Debian packages "xvfb" and "xdotool").

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>

#include "../DiskUsageScan/SyntheticTree.hpp"
#include "Support/AppSession.hpp"
#include "Support/BenchmarkFlags.hpp"

namespace corvane::bench {
namespace {

using namespace std::chrono_literals;

struct Settings {
  std::string app;
  std::string previous;
  std::chrono::seconds settle{4};
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"app", "previous", "settle"});
  Settings settings;
  settings.app = flags.text("app").empty() ? std::string(CORVANE_APP_PATH) : flags.text("app");
  settings.previous = flags.text("previous");
  settings.settle = std::chrono::seconds(flags.number("settle", 4));
  return settings;
}

// The generated home, built once for every run of this process and removed at its end.
class GeneratedHome {
 public:
  GeneratedHome()
      : root_(std::filesystem::temp_directory_path() /
              ("corvane-diskmap-page-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    error_ = buildSyntheticTree(path(), {.folders = 18'000, .files = 182'000});
  }
  GeneratedHome(const GeneratedHome&) = delete;
  GeneratedHome& operator=(const GeneratedHome&) = delete;
  ~GeneratedHome() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  [[nodiscard]] std::string path() const { return (root_ / "home").string(); }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  std::filesystem::path root_;
  std::string error_;
};

const GeneratedHome& generatedHome() {
  static const GeneratedHome home;
  return home;
}

// The same scan as the page's, in this process, with its snapshot kept as the page keeps it.
void scanAlone(benchmark::State& state) {
  const GeneratedHome& home = generatedHome();
  if (!home.error().empty()) {
    state.SkipWithError(home.error().c_str());
    return;
  }
  for (auto _ : state) {
    const pid_t self = ::getpid();
    const std::optional<double> residentBefore = residentMiB(self);
    const std::optional<double> cpuBefore = processorSeconds(self);
    const auto started = std::chrono::steady_clock::now();
    std::optional<DiskUsageSnapshot> snapshot = DiskUsageScanner::scanInteractive(
        home.path(), DiskInteractiveScanOptions::scopeScan(), {}, {}, [] { return false; });
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::optional<double> cpuAfter = processorSeconds(self);
    const std::optional<double> residentAfter = residentMiB(self);
    benchmark::DoNotOptimize(snapshot);
    state.counters["wallSeconds"] = wall;
    state.counters["cpuSeconds"] = cpuAfter.value_or(0) - cpuBefore.value_or(0);
    state.counters["residentGrowthMiB"] = residentAfter.value_or(0) - residentBefore.value_or(0);
    state.counters["entries"] = static_cast<double>(snapshot->nodes.size());
    state.PauseTiming();
    snapshot.reset();
    state.ResumeTiming();
  }
}

// Waits for the application to fall quiet and gives the moment its last busy stretch ended with
// its processor time then; nothing when it never did within two minutes or ended.
struct QuietPoint {
  std::chrono::steady_clock::time_point at;
  double cpuSeconds = 0;
};

// The stretches in which the application's processor time is read.
constexpr auto window = 100ms;

std::optional<QuietPoint> waitForQuiet(pid_t pid) {
  constexpr auto quietFor = 2s;
  constexpr double busyShare = 0.2;
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  std::optional<double> previous = processorSeconds(pid);
  if (!previous) {
    return std::nullopt;
  }
  QuietPoint lastBusy{std::chrono::steady_clock::now(), *previous};
  while (std::chrono::steady_clock::now() < deadline) {
    const auto from = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const auto to = std::chrono::steady_clock::now();
    const std::optional<double> now = processorSeconds(pid);
    if (!now) {
      return std::nullopt;
    }
    if (*now - *previous > busyShare * std::chrono::duration<double>(to - from).count()) {
      lastBusy = {to, *now};
    } else if (to - lastBusy.at >= quietFor) {
      return lastBusy;
    }
    previous = now;
  }
  return std::nullopt;
}

// The last of the frame times in `path` (nanoseconds of the monotonic clock, a line each) not
// after `limit`; nothing when the file holds none.
std::optional<std::chrono::steady_clock::time_point> lastFrameBy(
    const std::string& path, std::chrono::steady_clock::time_point limit) {
  std::ifstream file(path);
  std::optional<std::chrono::steady_clock::time_point> last;
  for (long long nanoseconds = 0; file >> nanoseconds;) {
    const std::chrono::steady_clock::time_point moment{std::chrono::nanoseconds(nanoseconds)};
    if (moment <= limit && (!last || moment > *last)) {
      last = moment;
    }
  }
  return last;
}

void scanOnPage(benchmark::State& state, const Settings& settings, const std::string& app,
                const Backend& backend) {
  const GeneratedHome& home = generatedHome();
  if (!home.error().empty()) {
    state.SkipWithError(home.error().c_str());
    return;
  }
  for (auto _ : state) {
    const ScratchFolder scratch(std::filesystem::temp_directory_path() /
                                ("corvane-diskmap-page-run-" + std::to_string(::getpid())));
    // The application writes the moment of every frame it swaps here.
    const std::string frameTimes = scratch / "tmp" + "/frame-times";
    std::vector<std::string> variables = backend.variables;
    variables.push_back("CORVANE_FRAME_TIMES_FILE=" + frameTimes);
    const AppSession session(app, scratch, home.path(), variables);
    if (!session.error().empty()) {
      state.SkipWithError(session.error().c_str());
      return;
    }
    session.press("ctrl+4");
    std::this_thread::sleep_for(2s);
    session.press("ctrl+o");
    std::this_thread::sleep_for(2s);
    session.type(home.path());
    std::this_thread::sleep_for(500ms);
    session.pressInFocused("Return");
    // A tile under the pointer would show its detail strip and then its tooltip after the map.
    session.movePointerAway();
    std::this_thread::sleep_for(settings.settle);

    const std::optional<double> residentBefore = residentMiB(session.appPid());
    const std::optional<double> cpuBefore = processorSeconds(session.appPid());
    const auto started = std::chrono::steady_clock::now();
    session.press("ctrl+r");
    const std::optional<QuietPoint> quiet = waitForQuiet(session.appPid());
    const std::optional<double> residentAfter = residentMiB(session.appPid());
    if (!quiet || !residentBefore || !residentAfter || !cpuBefore) {
      state.SkipWithError("the application ended or never fell quiet");
      return;
    }
    const double quietWall = std::chrono::duration<double>(quiet->at - started).count();
    // Less than a scan's worth of work means the scan never started.
    if (quietWall < 0.2) {
      state.SkipWithError("no scan ran: the scope or the rescan was not taken");
      return;
    }
    // The final map is the last frame swapped by the end of the window after the last busy one
    // (a frame's swap may fall just past the work that made it; at rest the page draws nothing);
    // a build that writes no frame times is measured to the end of the busy window.
    const std::optional<std::chrono::steady_clock::time_point> drawn =
        lastFrameBy(frameTimes, quiet->at + window);
    state.counters["wallSeconds"] =
        drawn ? std::chrono::duration<double>(*drawn - started).count() : quietWall;
    state.counters["quietSeconds"] = quietWall;
    state.counters["cpuSeconds"] = quiet->cpuSeconds - *cpuBefore;
    state.counters["residentGrowthMiB"] = *residentAfter - *residentBefore;
  }
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  static const Settings settings = parseSettings(argc, argv);
  const std::vector<Backend>& backends = renderers();
  benchmark::RegisterBenchmark("DiskMapPage/scanAlone", scanAlone)
      ->Iterations(1)
      ->Unit(benchmark::kSecond)
      ->UseRealTime();
  std::vector<std::pair<std::string, std::string>> builds = {{"app", settings.app}};
  if (!settings.previous.empty()) {
    builds.emplace_back("previous", settings.previous);
  }
  for (const auto& [label, program] : builds) {
    for (const Backend& backend : backends) {
      benchmark::RegisterBenchmark(("DiskMapPage/" + label + "/" + backend.name).c_str(),
                                   scanOnPage, settings, program, backend)
          ->Iterations(1)
          ->Unit(benchmark::kSecond)
          ->UseRealTime();
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
