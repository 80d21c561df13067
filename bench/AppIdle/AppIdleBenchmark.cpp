// The application standing idle on one page: its processor time over a minute as a share of one
// core, read from /proc/<pid>/stat, with Qt Quick's software renderer and with OpenGL drawn by
// the software rasteriser (Mesa's llvmpipe). Each run starts a private X server (Xvfb) and the
// application with fresh home, temporary and XDG folders, skips the first-run guide, opens the
// page with its keyboard shortcut, lets it settle and then measures; the X server's own share is
// reported beside it.
// Goals: the cleanup page before a scan, whose scan card animates its artwork, at most 5 % of one
// core with the software renderer and 15 % with software OpenGL; the settings page, where nothing
// moves, at most 0.2 %.
// Measured (8 cores shared with other builds, load 0.5 to 6.5, pinned with taskset -c 6,7, each
// figure one run of 45 to 60 s, the two builds in one session through --app):
//   page / backend            before   after
//   cleanup / software         6.2 %   4.5 %
//   cleanup / software OpenGL 28.4 %  17.6 %  (one run of 25.8 %: runs vary by several points)
//   settings / software        0.28 %  0.13 %
//   settings / software OpenGL 2.2 %   0.17 %
// Under OpenGL every frame draws the whole window, so three stacked whole-window fills in the
// content colour cost about 4 % each at 24 frames a second; they now draw nothing over a window
// cleared to that colour. The settings page drew about one frame a second for the blinks of pet
// previews scrolled out of sight; a pet that is not live no longer blinks. What is left on the
// cleanup page is mostly the rasteriser's fixed cost per frame (clearing and presenting the
// window: a bare 960 x 760 window with one moving rectangle costs about 6 %) and the artwork's
// own painting.
// Tried and left out, for the scan card's rounded background, which in a stand-in window costs
// the rasteriser about as much per frame as the rest of the window: an opaque rectangle over its
// middle saves nothing (llvmpipe shades the fragments the depth test rejects as dearly as blended
// ones); the rounded rectangle drawn only in clipped bands along its edges, with an opaque
// middle, saves about a fifth of the rasteriser's time there but is not pixel-exact under OpenGL
// (the scissor drops the antialiased edge off the pixel grid and shifts a corner pixel by one
// level), and in the application it gave no gain above the noise (21.4 % and 24.4 % before,
// 26.1 % after, load 7 to 15).
// Where a cleanup frame's time goes under software OpenGL (perf and per-thread times, at the
// default 960 x 760 window, load 2 to 7): the rasteriser's threads about 13 % of a core (of
// which clearing the colour and depth buffers each frame is a sixth, and waking and joining its
// threads much of the rest outside shading), the render thread 3.5 %, the artwork's painting in
// the pool 2.3 %, the main thread 1.8 %. Hiding the card's parts one at a time: its background
// 3 points, the artwork's texture 2.5, its texts about 1; with all three gone the page still
// costs 13 %, so the card alone cannot bring it to 15 %. The scene graph keeps its 25 batches
// from frame to frame (no rebuilds); a still artwork with frames still drawn saves the painting
// and nothing in the rasteriser, so uploading the whole texture each frame costs little; a
// square, a rounded and an unantialiased background cost the same (the rasteriser pays per
// pixel). The artwork's texture is now sampled nearest where it lies on whole device pixels (the
// same pixels: a linear filter at texel centres returns each texel; a stand-in texture of its
// size costs a third as much nearest): before 17.0 18.2 18.6 19.2 19.6 21.2 26.2 %, after
// 15.8 16.1 16.5 17.8 18.2 20.4 23.6 % (seven alternated pairs, load 2.3 to 6.3, medians
// 19.2 % and 17.8 %); cleanup / software 4.6 %, settings 0.13 % and 0.20 % after. Left out:
// drawing the moving parts as scene-graph nodes (a texture moved by fractions of a pixel or
// turned resamples, so the pixels would differ from the painter's).
// Then the artwork's quad was narrowed, while it lies on whole pixels, to the texels its shapes
// reach (the rest of its texture is clear, and the rasteriser pays for every pixel a quad
// covers), and windows drew without a depth buffer (flat pages: paint order gives the same
// pixels, with no depth clear or test per fragment). Four alternated pairs, load 0.1 to 0.7:
// before 18.9 20.8 18.2 22.3 %, after 17.3 16.6 17.7 19.0 % (medians 19.9 % and 17.5 %);
// cleanup / software 4.2 %, settings 0.07 % and 0.16 % after.
// Never compare builds one run after the other: the same binary gave 17.4 % and 22.8 % within
// twenty minutes as the shared machine's speed drifted. Alternate them, or better, measure both
// at once, each pinned to its own pair of cores, and swap the pairs each round:
//   taskset -c 4,5 AppIdleBenchmark --app=<before> --benchmark_filter=cleanup/softwareOpenGL &
//   taskset -c 6,7 AppIdleBenchmark --app=<after> --benchmark_filter=cleanup/softwareOpenGL
// Then windows lost their stencil buffer as well (no window clips inside a turned item), so a
// window has no depth-stencil buffer to clear and store each frame. Sixteen such rounds of 40 to
// 45 s, load 0.2 to 6: before 13.1 to 17.0 % (median 14.9 %), after 13.1 to 20.8 % (median
// 14.0 %), lower in twelve rounds of sixteen by 0.6 to 2.9 points. The two rounds of 19 and 21 %
// after still drew 24 frames a second; single runs of either build reach 18 to 22 % when the
// machine slows. The goal of 15 % is met on the median, with single runs on either side of it.
// One run of all four after: cleanup / software 4.0 %, software OpenGL 13.8 %, settings 0.07 %
// and 0.10 %.
// Left out, as levers on the driver or on how every window is driven rather than on what is
// drawn: the rasteriser's thread count (LP_NUM_THREADS) and Qt's single-threaded render loop
// (neither clearly above the noise here). Of a frame's time, the rasteriser's threads still take
// about three fifths and the render thread a fifth; of the rasteriser's, the scan card's rounded
// background is most of the pixels shaded, and the scene graph blends every item once the window
// has no depth buffer, so an opaque cover over its middle costs more rather than less.
//
// Every page of the navigation bar but the monitor is now measured, after the scan cards have
// come to rest: an idle card (before or after a scan) plays on to the end of its artwork's cycle
// five seconds after the last pointer or key event in the window and then draws nothing until
// the next; drawn in software (the software renderer, or OpenGL on llvmpipe or softpipe) it moves
// at 12 frames a second instead of 24 while it moves. A running scan keeps 30. The AI tools
// page's 18.5 frames a second before were the 24 of the others less the frames its artwork
// leaves unchanged (its card waits or rests for 24 % of each 1.35 s flight, 24 x 0.76 = 18.2).
// Measured with the default settle of 15 s (the key that opens the page, then 5 s and at most one
// cycle of 6.3 s), both builds at once, each pinned to its own pair of cores (swapped between
// the rounds, the second started 15 to 20 s after the first), three rounds of 20, 30 and 30 s,
// load 4 to 9 (a dash: the run stopped at "the main window did not appear", which both builds
// hit now and then when the machine was loaded; a 20 s run reads in steps of 0.05 %):
//   page / backend             before              after
//   health / software          0.15 %  -   -       0.10 %  0.13 %  0.20 %
//   health / software OpenGL   0.40 %  0.33 0.70   0.50 %  -       0.77 %
//   cleanup / software         4.9 %   4.3         0.05 %  0.07 %
//   cleanup / software OpenGL 16.1 %  15.8         -       0.07 %
//   aiTools / software         3.6 %   3.6         -       0.07 %
//   aiTools / software OpenGL 13.4 %  12.7         0 %     0.03 %
//   diskMap / software         3.1 %   3.4         0.05 %  0.03 %
//   diskMap / software OpenGL 14.6 %  15.6         0.05 %  0.07 %
//   software / software        4.8 %   4.1         0.05 %  0.07 %
//   software / software OpenGL 15.3 % 15.5         -       0.03 %
//   settings / software        -       0.03 %      0.05 %  0.03 %
//   settings / software OpenGL -       0.10 %      0.05 %  -
// The card pages at rest are now within the 0.2 % of a still page. The health page is not: it
// refreshes its report every 2 s while shown and draws a frame about every 5 s, 0.3 to 0.8 %
// under software OpenGL in either build.
// While a card still moves (--settle=0 --seconds=5: the five seconds after the key, the page's
// building included, so only a rough reading; two rounds): cleanup / software 5.6 % before,
// 3.0 and 3.4 % after; cleanup / software OpenGL 18.2 and 18.6 % before, 8.6 % after, the
// halved frame rate in software.
//
//   AppIdleBenchmark [--app=<corvane>] [--seconds=60] [--settle=15] [benchmark flags]
//
// --app defaults to the application built beside this program; give another build's program to
// compare two builds in one session. Measure an optimised build (RelWithDebInfo). Needs Xvfb and
// xdotool (Debian packages "xvfb" and "xdotool").

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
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
  std::chrono::seconds measured{60};
  // Past the scan cards' rest: five seconds after the last key, plus at most one cycle of an
  // idle artwork (the disk's, 6.3 s).
  std::chrono::seconds settle{15};
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"app", "seconds", "settle"});
  Settings settings;
  settings.app = flags.text("app").empty() ? std::string(CORVANE_APP_PATH) : flags.text("app");
  settings.measured = std::chrono::seconds(flags.number("seconds", 60));
  settings.settle = std::chrono::seconds(flags.number("settle", 15));
  return settings;
}

struct Page {
  const char* name;
  // The page's keyboard shortcut, in xdotool's key names.
  const char* keys;
};

// One measured minute of one page under one backend.
void idlePage(benchmark::State& state, const Settings& settings, const Backend& backend,
              const Page& page) {
  for (auto _ : state) {
    const ScratchFolder scratch(
        std::filesystem::temp_directory_path() /
        ("corvane-idle-" + std::to_string(::getpid()) + "-" + page.name + "-" + backend.name));
    const AppSession session(settings.app, scratch, scratch / "home", backend.variables);
    if (!session.error().empty()) {
      state.SkipWithError(session.error().c_str());
      return;
    }
    session.press(page.keys);
    std::this_thread::sleep_for(settings.settle);

    const auto started = std::chrono::steady_clock::now();
    const std::optional<double> appBefore = processorSeconds(session.appPid());
    const std::optional<double> serverBefore = processorSeconds(session.serverPid());
    std::this_thread::sleep_for(settings.measured);
    const std::optional<double> appAfter = processorSeconds(session.appPid());
    const std::optional<double> serverAfter = processorSeconds(session.serverPid());
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!appBefore || !appAfter || !serverBefore || !serverAfter) {
      state.SkipWithError("the application or the X server ended early");
      return;
    }
    state.counters["appPercentOfOneCore"] = 100 * (*appAfter - *appBefore) / wall;
    state.counters["xServerPercentOfOneCore"] = 100 * (*serverAfter - *serverBefore) / wall;
  }
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  static const Settings settings = parseSettings(argc, argv);
  const std::vector<Backend>& backends = renderers();
  // Every page of the navigation bar but the monitor, which has a benchmark of its own.
  static const std::vector<Page> pages = {
      {"health", "ctrl+1"},  {"cleanup", "ctrl+2"},  {"aiTools", "ctrl+3"},
      {"diskMap", "ctrl+4"}, {"software", "ctrl+5"}, {"settings", "ctrl+comma"},
  };
  for (const Page& page : pages) {
    for (const Backend& backend : backends) {
      benchmark::RegisterBenchmark(
          (std::string("AppIdle/") + page.name + "/" + backend.name).c_str(), idlePage, settings,
          backend, page)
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
