// Start to first frame: from the moment the application's process is spawned to the moment its
// main window's first frame has been swapped, which the application writes, as nanoseconds of
// the monotonic clock, to the file named by CORVANE_FIRST_FRAME_FILE. Each start gets fresh home,
// temporary and XDG folders (so the first-run guide shows, as on a first start) on a private X
// server, with Qt Quick's software renderer and with OpenGL drawn by Mesa's llvmpipe. Two builds
// are alternated start by start (--app and --baseline), so a drift of the shared machine's speed
// falls on both; each build's median and spread (lowest to highest) are reported per backend,
// for a first start (empty cache folder) and for the start after it (the cache kept).
// Goal: at most 0.3 s with either backend.
// Measured (8 cores shared with other builds, pinned with taskset -c 4-14; "before" is the build
// with only the first-frame report, "after" the one whose launch work waits for the first frame;
// median (lowest to highest) in seconds, the two builds alternated):
//   7 rounds, load 7.7 rising to 14 during the run:
//     software, first start        before 0.350 (0.295-0.489)  after 0.317 (0.253-0.450)
//     software, later start        before 0.354 (0.288-0.517)  after 0.290 (0.214-0.445)
//     software OpenGL, first start before 0.957 (0.766-1.220)  after 0.955 (0.541-1.006)
//     software OpenGL, later start before 0.461 (0.425-0.749)  after 0.504 (0.296-0.643)
//   1 round, load 4: software 0.245 / 0.217 first, 0.267 / 0.248 later; software OpenGL
//   0.648 / 0.572 first, 0.376 / 0.328 later.
//   5 rounds, load 15 to 16, after the account picture also left the main thread:
//     software, first start        before 0.311 (0.285-0.467)  after 0.250 (0.214-0.364)
//     software, later start        before 0.365 (0.286-0.570)  after 0.267 (0.207-0.363)
//     software OpenGL, first start before 0.794 (0.674-1.097)  after 0.758 (0.669-1.171)
//     software OpenGL, later start before 0.449 (0.387-0.668)  after 0.463 (0.367-0.617)
// The software backend meets the goal of 0.3 s on the median; software OpenGL does not (its time
// is the driver's: context, shader compilation on a first start, llvmpipe's first frame).
// What moved out of the first frame: the health page's first scan (its junk scan walks the real
// /tmp) and its settings load, the chat's settings load (both read keys from the Secret Service,
// which on a session without one starts a bus and a keyring daemon), the tray icon, the update
// check and the status line. Under OpenGL the first start compiles every shader; a later start
// finds them in Qt's program binary cache and Mesa's shader cache (both under XDG_CACHE_HOME,
// on by default: nothing sets QT_DISABLE_SHADER_DISK_CACHE), which takes about 0.4 s off. Of the
// main thread's time to the first frame (perf, software backend) the dynamic loader takes about a
// fifth (relocating Qt's libraries: the binary itself exports 62 symbols, all weak library
// templates, and --as-needed would drop none of its 26 libraries), building the window's QML
// about a third, the first frame's text layout and fonts most of the rest; the monitor service
// is made while the window is built (the chat and the health page ask for it).
// Where the OpenGL start's extra time goes (a later start on two cores, taskset -c 10-11; perf,
// perf sched, uprobes on glX*, strace): the threaded render loop is used. When the first window
// is created, Qt's GLX integration makes a throwaway context on the main thread (to decide
// whether threaded OpenGL is safe), and that context loads libGLX_mesa, swrast_dri and libLLVM
// (relocating LLVM and running its constructors takes about 40 ms), makes the driver's screen
// (parsing its configuration XML) and a context: 55 to 110 ms of main-thread time in the middle
// of the QML build. At the first expose the main thread then waits 110 to 140 ms for the render
// thread: its own context (5 ms), the sync (25 ms: distance-field glyphs and painted items), the
// render (10 ms) and the frame's end (25 ms, 15 of them llvmpipe compiling rasteriser variants
// Mesa's disk cache does not keep, the rest its rasteriser threads). A first start adds about
// 0.3 s compiling every shader (Qt's program binary cache and Mesa's shader cache both empty).
// Tried and left out: loading and starting the driver on a thread with an X connection of its
// own right after the application object exists (a GLX context on a small pbuffer, kept until
// the first frame). Qt's throwaway context then takes about 20 ms, but the warm-up's loading
// holds the dynamic loader's lock while the QML engine's loader thread loads its plugins, which
// puts the window's creation about 30 ms later; the gain was within the noise for a second X
// connection and direct links to the GL libraries. 15 rounds, load 0.8 to 2.2 ("baseline"
// without the warm-up, "app" with it):
//     software, first start        baseline 0.265 (0.232-0.319)  app 0.258 (0.227-0.312)
//     software, later start        baseline 0.270 (0.239-0.329)  app 0.262 (0.220-0.300)
//     software OpenGL, first start baseline 0.770 (0.649-0.830)  app 0.785 (0.671-0.905)
//     software OpenGL, later start baseline 0.420 (0.367-0.449)  app 0.409 (0.342-0.480)
//   9 rounds, load 1.8 to 2.2: software OpenGL first 0.693 / 0.714, later 0.396 / 0.415.
//   A smaller script making the same starts, the builds alternated pair by pair (25 pairs, load
//   3.4 to 4.7): software OpenGL first 0.743 / 0.725, later 0.416 / 0.398; the warm-up's start
//   was the faster in 16 of 25 pairs for either. Started before the application object instead
//   (from $DISPLAY), it gained nothing (20 pairs). Skipping Qt's throwaway context
//   (QT_OPENGL_NO_SANITY_CHECK) was within the noise and would drop Qt's list of drivers unsafe
//   for threaded OpenGL: left out too.
// A fresh home's first run stored seven values in ten atomic replacements of the settings file
// (two fsyncs each) on the main thread while the window was built; they are now written once,
// after the first frame. 9 rounds, load 2.0 to 2.5, before / after:
//     software, first start        0.309 (0.237-0.331) / 0.260 (0.213-0.297)
//     software, later start        0.300 (0.247-0.326) / 0.256 (0.225-0.333)
//     software OpenGL, first start 0.771 (0.733-1.008) / 0.778 (0.636-0.858)
//     software OpenGL, later start 0.426 (0.365-0.575) / 0.407 (0.366-0.515)
// Still in the way of 0.3 s under OpenGL: the render thread's first frame (above); the QML
// engine's type loading, which the main thread waits for (about 65 ms); and, with either
// backend, nothing more from the settings file (above).
//
//   AppStartBenchmark [--app=<corvane>] [--baseline=<corvane>] [--rounds=9]
//
// --app defaults to the application built beside this program; without --baseline only it is
// measured. Measure an optimised build (RelWithDebInfo). Needs Xvfb (Debian package "xvfb").

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Support/AppSession.hpp"
#include "Support/BenchmarkFlags.hpp"

namespace corvane::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One start of `app` with `cache` as its cache folder: the time to its first frame, or nothing
// when none came within a minute.
std::optional<double> firstFrameSeconds(const std::string& app, const std::string& display,
                                        const Backend& backend, const std::string& cache, int run) {
  const ScratchFolder scratch(
      std::filesystem::temp_directory_path() /
      ("corvane-start-" + std::to_string(::getpid()) + "-" + std::to_string(run)));
  const std::string report = scratch / "tmp" + "/first-frame";
  std::vector<std::string> environment = appEnvironment(display, scratch);
  std::erase_if(environment,
                [](const std::string& entry) { return entry.starts_with("XDG_CACHE_HOME="); });
  environment.push_back("XDG_CACHE_HOME=" + cache);
  environment.push_back("CORVANE_FIRST_FRAME_FILE=" + report);
  environment.insert(environment.end(), backend.variables.begin(), backend.variables.end());
  Child child;
  const Clock::time_point spawned = Clock::now();
  if (!child.start({app}, environment)) {
    return std::nullopt;
  }
  const pid_t pid = child.pid();
  std::optional<double> seconds;
  for (const Clock::time_point limit = spawned + 60s; !seconds && Clock::now() < limit;) {
    std::this_thread::sleep_for(5ms);
    if (const std::optional<std::string> end = child.ended()) {
      std::fprintf(stderr, "the application ended before its first frame (%s)\n", end->c_str());
      return std::nullopt;
    }
    std::ifstream file(report);
    std::int64_t nanoseconds = 0;
    if (file >> nanoseconds) {
      const Clock::time_point frame{std::chrono::nanoseconds(nanoseconds)};
      seconds = std::chrono::duration<double>(frame - spawned).count();
    }
  }
  if (!seconds) {
    std::fprintf(stderr, "no first frame; its threads: %s\n", threadStacks(pid).c_str());
  }
  // The start's own tail (launch scans) must not fall on the next start.
  child.stop();
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  const BenchmarkFlags flags(argc, argv, {"app", "baseline", "rounds"});
  const std::string app =
      flags.text("app").empty() ? std::string(CORVANE_APP_PATH) : flags.text("app");
  const std::string baseline = flags.text("baseline");
  const int rounds = static_cast<int>(flags.number("rounds", 9));
  const std::vector<Backend>& backends = renderers();
  std::vector<std::pair<std::string, std::string>> builds = {{"app", app}};
  if (!baseline.empty()) {
    builds.insert(builds.begin(), {"baseline", baseline});
  }

  Child server;
  const std::string display = startXServer(server);
  if (display.empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  std::map<std::string, std::vector<double>> results;
  // A first start finds an empty cache folder; the start after it finds what the first left
  // there (Qt's and Mesa's compiled shaders, the QML cache).
  const std::filesystem::path caches = std::filesystem::temp_directory_path() /
                                       ("corvane-start-cache-" + std::to_string(::getpid()));
  int run = 0;
  for (int round = 0; round < rounds; ++round) {
    for (const Backend& backend : backends) {
      // Each round the other build goes first.
      for (std::size_t index = 0; index < builds.size(); ++index) {
        const auto& [label, program] =
            builds[(index + static_cast<std::size_t>(round)) % builds.size()];
        std::filesystem::remove_all(caches);
        std::filesystem::create_directories(caches);
        for (const char* start : {"first", "later"}) {
          const std::optional<double> seconds =
              firstFrameSeconds(program, display, backend, caches.string(), run++);
          if (!seconds) {
            std::fprintf(stderr, "%s / %s: no first frame within a minute\n", label.c_str(),
                         backend.name);
            std::filesystem::remove_all(caches);
            return 1;
          }
          results[std::string(backend.name) + " " + start + " " + label].push_back(*seconds);
          std::this_thread::sleep_for(500ms);
        }
      }
    }
  }
  std::filesystem::remove_all(caches);
  std::printf("%-30s %8s %8s %8s  (seconds, %d starts each)\n", "backend / start / build", "median",
              "lowest", "highest", rounds);
  for (const auto& [name, values] : results) {
    std::printf("%-30s %8.3f %8.3f %8.3f\n", name.c_str(), median(values),
                *std::min_element(values.begin(), values.end()),
                *std::max_element(values.begin(), values.end()));
  }
  return 0;
}
