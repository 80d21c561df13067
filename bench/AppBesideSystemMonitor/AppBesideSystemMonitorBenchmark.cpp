// The application beside a desktop system monitor (GNOME's, on its process list) on one private X
// server (Xvfb), both started in the same run with fresh home, temporary and XDG folders, with Qt
// Quick's software renderer and with OpenGL drawn by Mesa's llvmpipe:
// - monitorShown: processor time, as a share of one core, while the application shows its
//   monitor page and the system monitor its process list, both measured over the same seconds;
// - everyPageVisited: resident memory once the application has shown each page of its
//   navigation bar in turn (each for a few seconds, then the health page again), beside the
//   system monitor's after it has shown its process list for as long.
// Goals: the monitor page at most 0.8 x the system monitor's processor time; at most 150 MiB
// resident after every page under OpenGL.
// First measured (taskset -c 0,1, load 3 to 5, two runs; the monitor page on its dashboard, the
// peer on its process list, 30 s after 10 s of settling), Corvane against the peer:
//   monitorShown / software         0.75 and 0.70 % of a core   3.0 and 3.4 %   (0.25, 0.21 x)
//   monitorShown / software OpenGL  3.35 and 4.33 %             2.90 and 5.43 %  (1.16, 0.80 x)
//   everyPageVisited / software     128 MiB (anonymous 54, mapped files 72)     107 MiB
//   everyPageVisited / software GL  240 MiB (anonymous 102, mapped files 134)   107 MiB
// (Runs below that "stopped at 'the main window did not appear'" lost their X server to a fault of
// the benchmarks' own start of it, mended since.)
//
// Where the monitor page's time goes under software OpenGL (the dashboard of a fresh home;
// QSG_RENDER_TIMING, the qt.quick.dirty log and per-thread times from /proc, taskset -c 5-7): no
// animation runs and nothing draws between ticks; each sampling tick draws one frame (the tiles'
// figures and bars, the composite chart and its figure, the top processes every 4 s), and a frame
// costs 25 to 30 ms of processor time, about three quarters of it in llvmpipe's threads, a sixth
// in the render thread and little on the main thread (the painted chart and the texts are small).
// Every frame draws the whole window, and what the rasteriser pays for is the cards' layers:
// hiding the top highlight (a canvas texture the size of each card) or the three shadow rings
// (rounded rectangles the size of each card beneath its fill) each cut llvmpipe's time by a
// quarter to a third. Besides, the disk sampler kept the 5 s grid it started on with the main
// window when the page re-timed the others to 1 s, so while the used bytes moved its publication
// came about 0.75 s after a tick as a frame of its own (one frame in six).
// Now the highlight, whose lower half is clear, is drawn through a clip of its upper half
// (pixel-exact: a stand-in grid of cards at fractional sizes and positions grabbed under llvmpipe
// and under the software renderer differs in no pixel; the QML snapshots differ from the earlier
// build's only in the scroll bar's fade and the scan cards' artwork, which differ between two runs
// of one build), and a demand step that re-times or starts samplers puts those it keeps on the
// same grid, so every publication of a tick lands in one commit (1.05 frames a second in 20 s
// windows after, 1.05 to 1.25 before).
// Measured, both builds alternated through --app in one session (taskset -c 5-7, 10 s settle,
// 30 s each, load 0.6 to 5.7; runs that stopped at "the main window did not appear", which
// both builds hit, were run again):
//   monitorShown / software OpenGL  before 3.63 3.30 3.13 % (median 3.30), peer 2.67 2.10 1.33 %
//                                   after  2.87 2.70 3.10 % (median 2.87), peer 1.50 2.17 2.03 %
//   monitorShown / software         before 0.63 %, peer 1.40 %; after 0.70 %, peer 2.70 %
// The other tabs: the processor tab draws one frame a second as well (20 ms each, 2.2 % after, a
// 12 s window), the history tab none while nothing is recorded (0.33 %).
// The peer's own share moves between 1.3 % and 2.7 % from run to run, so read the ratio with it.
// The goal of 0.8 x is not met: a frame is mostly the cards' fills and shadows, which every frame
// shades in full under OpenGL.
// Tried and left out then: the shadow rings as borders over the card's edge instead of full
// rounded rectangles, and the same rectangles drawn through four clipped bands around the card
// (either leaves most of each card's interior unshaded): both are not pixel-exact under OpenGL,
// 50 and 600 pixels of a stand-in grid one level off along edges and corners (the border's fringe
// is built differently, and a clipped item is drawn unmerged with its own vertex transform).
//
// Next round (per-thread times from /proc over 20 s of the dashboard, about 20 frames, cores 6-7):
// llvmpipe's threads took 380 ms, the render thread 80, the main thread 50 and the monitor
// service 50; hiding the highlight took llvmpipe to 210 ms, so the three shadow rings and the
// highlight's half-card texture were most of what a frame shades beyond the fills. Differences
// of one level in a few hundred pixels are now accepted where a person cannot see them, so:
// - the shadow rings are borders reaching at least 2 points under the fill (as tried above);
//   llvmpipe 380 -> 290 ms. Under OpenGL a stand-in grid of 24 cards at fractional sizes and
//   positions differs from the earlier build in 47 (light) and 64 (dark) pixels, each one level;
//   the software renderer's grab is identical. Only under a translucent parent does the inside
//   change: the shadow no longer shows through the fill, 1 level lighter (2 with the software
//   renderer), as a translucent card should look anyway.
// - the highlight is drawn as the band with the corners and a strip 4 points wide down each side
//   to the centre, each clipped and cut from a canvas of its own painted at a whole-point offset
//   (and reaching 2 points past each cut, so the filtering reads the same neighbours); its lower
//   inside, all clear, is no longer shaded, and the canvases hold a band and two strips instead of
//   a card-sized texture. llvmpipe 290 -> 260 ms (the clipped parts are drawn one by one). The
//   grid differs in 44 to 301 pixels by one level under OpenGL; with the software renderer, which
//   paints only what changed, it stays one canvas and its grab is identical.
// The QML snapshots (software renderer) of the monitor's tabs and the cards differ from the
// earlier build's only in the scroll bar's fade, which differs between two runs of one build.
// Measured, the three builds alternated through --app (taskset -c 6-7, 10 s settle, 30 s each,
// load 1.1 to 4.6; a run that stopped at "the main window did not appear", which every build
// hit, was run again), Corvane and the peer of each run:
//   monitorShown / software OpenGL  Corvane %                          peer %
//     before         2.97 2.63 2.80 2.77 2.73 2.43 (median 2.75)  3.27 2.70 2.53 2.73 3.73 4.17
//     shadow rings   2.40 2.50 2.20 2.37 2.43 2.47 (median 2.42)  2.60 3.07 2.80 1.97 4.03 2.83
//     and highlight  2.07 2.23 1.87 (median 2.07)                 3.00 3.97 1.60
//                    (ratios 0.69 0.56 1.17)
//   monitorShown / software  before 0.63 0.63 %, peer 4.57 2.23; after 0.63 0.57 %, peer 1.90 1.70
// The peer's share swung between 1.6 % and 4.2 % within the session, so read each ratio with its
// run; against the peer's median (2.9 %) the page is at about 0.7 x, against its quietest runs
// above 1 x. What is left of a frame is the cards' fills (antialiased, so blended in full), their
// content and the texts; about 0.25 % of a core is the monitor service's sampling.
// Tried and left out:
// - an opaque inside for each card (two crossed unsmoothed rectangles clear of the fill's
//   fringe, with Qt Quick's flat colour shaders and a clear colour under a translucent parent),
//   so that with the depth buffer the renderer skips what lies beneath: pixel-exact, but only of
//   use with the depth buffer the application turns off (QSG_NO_DEPTH_BUFFER, where the process
//   starts). Both together, alternated with the build above: 2.63 and 2.57 % against 2.13 and
//   2.07 % (peer 2.50 3.17 and 2.37 3.77): testing depth for every other fragment costs more than
//   the fills' insides save.
// - Qt Quick's native text rendering instead of distance fields (QML_DISABLE_DISTANCEFIELD=1 on
//   the shadow-ring build): 2.23 and 2.07 % against 2.40 to 2.50 % in the same session, but it
//   changes the look of every text in the application (hinted glyphs, as the software renderer
//   draws them: crisper and a little heavier at the tiles' small sizes, on a dashboard grab side
//   by side) and is chosen for the whole window where the process starts, so it is left to a
//   decision on the look.
//
//   AppBesideSystemMonitorBenchmark [--app=<corvane>] [--seconds=30] [--settle=10]
//       [--peer=gnome-system-monitor] [benchmark flags]
//
// Measure an optimised build (RelWithDebInfo). Needs Xvfb, xdotool and the peer (Debian packages
// "xvfb", "xdotool" and "gnome-system-monitor"); without the peer the application alone is
// measured and the ratios are left out.
// Beside the resident size, everyPageVisited reports its private (anonymous) and file-backed
// parts, the file pages of the OpenGL driver's libraries (appDriverFileMiB: Mesa's driver, the
// LLVM it compiles shaders with and their own libraries) and the proportional size (Pss, shared
// pages divided among the processes mapping them, so it depends on what else runs).
//
// Memory after every page, MiB (cores 2-4 shared with other builds, load 3 to 11; medians of
// three rounds of this benchmark with the unchanged and the changed build started together, one
// unchanged software run lost to a window that did not appear, and in brackets of three rounds
// of the same tour by script with both builds side by side, read from /proc/<pid>/smaps):
//   backend          before         after          of which after: anonymous  files  driver's
//   software         128.5 (128.9)  118.8 (119.3)                    43.6    72.5    0
//   software OpenGL  240.4 (241.7)  223.4 (221.4)                    85.5   135.1   68.1
//   the peer         107.3, the same under both (it draws with the processor)
// Each round's figures lie within 4 MiB of each other. What holds it under OpenGL (smaps by
// mapping, heaptrack attached after start): libLLVM's pages 56.5 MiB and the driver's own 9.7
// MiB, which the first shaders compiled bring in and which stay resident while the library is
// mapped; the render thread's heap (llvmpipe's textures and shader variants, the scene graph's
// distance-field glyphs) about 40 MiB more private memory than the software renderer's; the
// main thread's heap 19 MiB and the JavaScript heap 3.5 MiB; the application's own code 11.8
// MiB and Qt's libraries about 25 MiB. Only the page shown is built (the page area's loader
// destroys the one left), but the engine kept the left page's objects until its garbage
// collector happened to run, and the C library kept the freed pages of every thread's heap
// for reuse. Now, two seconds after the last change of page, the engine collects its garbage
// and malloc_trim returns the free pages (2 to 10 ms and 1 to 6 ms on the main thread, in two
// turns of the event loop): 17 to 20 MiB less under OpenGL, 10 MiB less with the software renderer.
// The goal of 150 MiB under OpenGL is not met and cannot be from the application: the driver's
// file pages (68 MiB) and its private memory beyond the software renderer's (about 40 MiB) are
// llvmpipe's; without them the application holds about 115 to 120 MiB, as with the software
// renderer (119 MiB), against the peer's 107 MiB.
// Tried and left out: QQuickWindow::releaseResources() on every change of page (no change
// above 1 MiB); fewer malloc arenas (arena_max 1 or 2: 2 to 4 MiB less, but the scanners'
// threads would contend for one heap); a fixed mmap threshold (3 MiB less on both backends, but
// every large image painted per frame would be mapped and unmapped, a cost on idle frames not
// measured here); a warm Mesa shader cache (7 MiB less private memory, libLLVM's pages the same;
// the benchmark's folders are fresh, as at a first start).
//
// What the tour leaves behind, by thread (heaptrack from the start, stopped at the reading;
// malloc_info and each thread's arena from gdb; smaps by mapping): under OpenGL the render
// thread holds about 30 MiB live: the GL programs about 14 MiB (the whole tour builds 20
// graphics pipelines, 15 programs, which llvmpipe links and compiles at about 0.7 MiB each),
// 4.6 MiB in running the frame's commands (llvmpipe's shader variants, the swap chain), the
// texture of small images 4 MiB, the distance-field glyph caches about 5 MiB (their textures,
// Qt's copies of them and its pooled upload batches) and vertex buffers 2.5 MiB. The main
// thread's heap has 12 to 14 MiB live of its 20 MiB resident (the rest holes smaller than a page
// between live blocks, which malloc_trim cannot return); the QML loader thread 8 MiB, the
// compiled types of every page (the page area names them all); and one worker's heap 2.5 MiB,
// 2.2 of them free.
// Now:
// - Qt Quick sized its texture of small images after the window as the scene graph started
//   (1024 pixels square, 4 MiB, for the window here; 2048 square, 16 MiB, at QT_SCALE_FACTOR=2)
//   and took it whole with the first image. It is 512 square now; the pages' icons fit, and an
//   image wider than 256 pixels or one without room gets a texture of its own. Alone, by script
//   (three alternated pairs, medians of the anonymous part): 84.9 -> 82.6 MiB under OpenGL,
//   104.2 -> 90.3 MiB at a scale of 2; no such texture at all (QSG_ATLAS_SIZE_LIMIT=0) saved no
//   more (82.9 MiB). Screenshots of every page under OpenGL differ from the unchanged build's no
//   more than two runs of the unchanged build differ (the glyph caches' packing; no pixel by
//   more than 3 %); the software renderer has no such texture.
// - The software page's catalog read dpkg's status file and every file list whole (one list here
//   is 4 MB), so its worker's heap grew to 2.5 MiB; glibc gives a thread heap's free top back only
//   above the trim threshold, which freeing a large block had raised, and malloc_trim leaves it
//   alone. Both are read line by line in 64 KiB blocks now: that heap is gone, 1.7 to 2.3 MiB less
//   on both renderers here (two pairs each), more where more packages are installed.
// Measured, the unchanged and the changed build started together or one after the other in
// turn (taskset -c 8-9, load 1.1 to 6.8; medians, runs that stopped at "the main window did not
// appear", which the unchanged build's software runs hit in four of five pairs, left out: under
// OpenGL four runs before and three after, with the software renderer three and six):
//   backend          before   after   of which after: anonymous  files  driver's
//   software         117.4    115.3                      40.7      71.9     0
//   software OpenGL  220.9    214.9                      77.7     134.4    68.1
//   the peer         107.2 (106.9 to 108.2)
// The goal of 150 MiB under OpenGL stays out of reach for the reasons above.
// Measured and left alone: native text rendering under OpenGL (QML_DISABLE_DISTANCEFIELD=1) saves
// nothing after the tour (226.4 against 225.6 MiB); the settings page's language picker shows
// Chinese by its own name in either interface language, which maps 1.7 MiB of the CJK font (a
// tour without that page ends 5.5 MiB lower with the software renderer); ICU's data 1.9 MiB
// (date patterns); the pipelines are few already (20 for every page), and Mesa's compile
// leftovers go with a warm shader cache, as at any later start.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "Support/AppSession.hpp"
#include "Support/BenchmarkFlags.hpp"

namespace corvane::bench {
namespace {

using namespace std::chrono_literals;

struct Settings {
  std::string app;
  std::string peer;
  std::chrono::seconds measured{30};
  std::chrono::seconds settle{10};
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"app", "peer", "seconds", "settle"});
  Settings settings;
  settings.app = flags.text("app").empty() ? std::string(CORVANE_APP_PATH) : flags.text("app");
  settings.peer = flags.text("peer").empty() ? "gnome-system-monitor" : flags.text("peer");
  settings.measured = std::chrono::seconds(flags.number("seconds", 30));
  settings.settle = std::chrono::seconds(flags.number("settle", 10));
  return settings;
}

// A field given in kB ("RssAnon", "Pss") of the file `name` of /proc/<pid>, in MiB.
std::optional<double> fieldMiB(pid_t pid, const std::string& name, const std::string& field) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
  std::string line;
  while (std::getline(file, line)) {
    if (line.starts_with(field + ":")) {
      return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1024.0;
    }
  }
  return std::nullopt;
}

// The resident pages of `pid`'s mappings whose path contains one of `parts`, in MiB, from
// /proc/<pid>/smaps.
double mappedMiB(pid_t pid, const std::vector<std::string_view>& parts) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  bool counted = false;
  double kilobytes = 0;
  while (std::getline(smaps, line)) {
    if (line.starts_with("Rss:")) {
      if (counted) {
        kilobytes += std::strtod(line.c_str() + 4, nullptr);
      }
    } else if (const std::string_view head = std::string_view(line).substr(0, line.find(' '));
               head.find('-') != std::string_view::npos && !head.ends_with(':')) {
      // A mapping's first line: "start-end perms offset device inode path".
      counted = std::ranges::any_of(
          parts, [&](std::string_view part) { return line.find(part) != std::string::npos; });
    }
  }
  return kilobytes / 1024.0;
}

// The libraries of Mesa's software OpenGL: the driver, the LLVM that compiles its shaders and
// what they load for themselves.
const std::vector<std::string_view> driverLibraries = {
    "/dri/", "libLLVM", "libgallium", "libz3", "libglapi", "_mesa", "libdrm", "libgbm"};

// Whether `pid` has a visible window on `display` within half a minute.
bool showsWindow(const std::string& display, pid_t pid) {
  for (int attempt = 0; attempt < 150; ++attempt) {
    if (!visibleWindow(display, pid).empty()) {
      return true;
    }
    std::this_thread::sleep_for(200ms);
  }
  return false;
}

// The application and the peer on one display, each with scratch folders of its own; the folders
// are declared first, so both processes have stopped before they go.
struct SideBySide {
  SideBySide(const Settings& settings, const Backend& backend, const std::string& run)
      : root(std::filesystem::temp_directory_path() /
             ("corvane-" + run + "-" + std::to_string(::getpid()) + "-" + backend.name)),
        scratch(root / "app"),
        peerScratch(root / "peer"),
        session(settings.app, scratch, scratch / "home", backend.variables) {
    if (!session.error().empty()) {
      return;
    }
    std::vector<std::string> environment = appEnvironment(session.display(), peerScratch);
    environment.insert(environment.end(), backend.variables.begin(), backend.variables.end());
    peerShown =
        peer.start({settings.peer}, environment) && showsWindow(session.display(), peer.pid());
  }

  std::filesystem::path root;
  ScratchFolder scratch;
  ScratchFolder peerScratch;
  AppSession session;
  Child peer;
  bool peerShown = false;
};

void monitorShown(benchmark::State& state, const Settings& settings, const Backend& backend) {
  for (auto _ : state) {
    SideBySide run(settings, backend, "beside");
    const AppSession& session = run.session;
    if (!session.error().empty()) {
      state.SkipWithError(session.error().c_str());
      return;
    }
    const Child& peer = run.peer;
    const bool peerShown = run.peerShown;
    session.press("ctrl+6");
    std::this_thread::sleep_for(settings.settle);

    const auto started = std::chrono::steady_clock::now();
    const std::optional<double> appBefore = processorSeconds(session.appPid());
    const std::optional<double> peerBefore =
        peerShown ? processorSeconds(peer.pid()) : std::nullopt;
    std::this_thread::sleep_for(settings.measured);
    const std::optional<double> appAfter = processorSeconds(session.appPid());
    const std::optional<double> peerAfter = peerShown ? processorSeconds(peer.pid()) : std::nullopt;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!appBefore || !appAfter) {
      state.SkipWithError("the application ended early");
      return;
    }
    const double app = 100 * (*appAfter - *appBefore) / wall;
    state.counters["appPercentOfOneCore"] = app;
    if (peerBefore && peerAfter) {
      const double other = 100 * (*peerAfter - *peerBefore) / wall;
      state.counters["peerPercentOfOneCore"] = other;
      if (other > 0) {
        state.counters["ratio"] = app / other;
      }
    }
  }
}

void everyPageVisited(benchmark::State& state, const Settings& settings, const Backend& backend) {
  static constexpr const char* pageKeys[] = {"ctrl+1", "ctrl+2", "ctrl+3",     "ctrl+4",
                                             "ctrl+5", "ctrl+6", "ctrl+comma", "ctrl+1"};
  for (auto _ : state) {
    SideBySide run(settings, backend, "pages");
    const AppSession& session = run.session;
    if (!session.error().empty()) {
      state.SkipWithError(session.error().c_str());
      return;
    }
    const Child& peer = run.peer;
    const bool peerShown = run.peerShown;
    // The peer, started first, is shown all through the tour.
    for (const char* keys : pageKeys) {
      session.press(keys);
      std::this_thread::sleep_for(4s);
    }
    std::this_thread::sleep_for(settings.settle);
    const std::optional<double> app = residentMiB(session.appPid());
    if (!app) {
      state.SkipWithError("the application ended early");
      return;
    }
    state.counters["appResidentMiB"] = *app;
    // Private memory, and the pages of mapped files (libraries, the driver's among them).
    state.counters["appAnonymousMiB"] = fieldMiB(session.appPid(), "status", "RssAnon").value_or(0);
    state.counters["appFileMiB"] = fieldMiB(session.appPid(), "status", "RssFile").value_or(0);
    // Of the file pages, the OpenGL driver's; and the resident size with shared pages divided
    // among the processes that map them.
    state.counters["appDriverFileMiB"] = mappedMiB(session.appPid(), driverLibraries);
    state.counters["appProportionalMiB"] =
        fieldMiB(session.appPid(), "smaps_rollup", "Pss").value_or(0);
    if (const std::optional<double> other = peerShown ? residentMiB(peer.pid()) : std::nullopt) {
      state.counters["peerResidentMiB"] = *other;
      state.counters["peerProportionalMiB"] =
          fieldMiB(peer.pid(), "smaps_rollup", "Pss").value_or(0);
      state.counters["ratio"] = *app / *other;
    }
  }
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  static const Settings settings = parseSettings(argc, argv);
  const std::vector<Backend>& backends = renderers();
  for (const Backend& backend : backends) {
    benchmark::RegisterBenchmark(
        (std::string("AppBesideSystemMonitor/monitorShown/") + backend.name).c_str(), monitorShown,
        settings, backend)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(
        (std::string("AppBesideSystemMonitor/everyPageVisited/") + backend.name).c_str(),
        everyPageVisited, settings, backend)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
