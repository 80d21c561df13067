// Times a full junk scan over a synthetic home with every category but the wallpaper populated,
// in the original platform's places and in their Linux counterparts (about 50,000 files), and a
// synthetic system root. The first scan warms the cache; each timed iteration is one full scan.
//
//   JunkScanBenchmark [--root=/tmp/junk] [--files=50000] [benchmark flags]
//
// Without --root the tree is built in a temporary folder and removed afterwards. Wall time is the
// real time of a scan, CPU time that of the whole process (the scan runs on the scanner's own
// thread and its size helper); the "<category>_ms" counters split a scan by step. Item building
// is the gates, in-use guards and texts of each item, as opposed to measuring sizes and listing
// folders: the scanner times it on its own thread, "itemBuilding_ms" is its time per scan,
// "itemSizes_ms" the time that thread spends on size sums once a step has judged its last target
// (sums the helper made meanwhile are not in it), and "itemBuildingShare" the building's share of
// the scan's wall time. Target: a median under 0.35 s, with
// item building under a quarter of it. On a shared machine, pin the run and take medians:
//
//   taskset -c 0,1 JunkScanBenchmark --benchmark_repetitions=15
//       --benchmark_report_aggregates_only=true   (one command line)
//
// and see where the time goes with perf over the same command ("perf record -g", then
// "perf report --children").
//
// The same run times "du -s" over the home and the system root as a floor for the walk alone
// (JunkScan/du: wall time per run, its processor time in "cpu_s"); "peak_MiB" is each one's peak
// resident memory. JunkScan/trashRunOccupancy times the Trash run's live check over 200 entries of
// a temporary folder, as "Select All" hands them over: with a reading of the process table per
// entry (the earlier way) and with one reading per interval.
//
// Measured on the 8-core development machine (load average 4.5-5.5 from other work; pinned to
// cores 2-7, 15 repetitions, medians, about 50,000 files), before and after the command-line
// listing of the AI tool guard started with the scan instead of inside the first step that asks:
//
//   before: scan 620 / 529 ms (process CPU 546 / 493 ms), aiApps step 70 / 50 ms,
//           itemBuilding 154 / 138 ms, itemBuildingShare 0.26 / 0.26; du 260 / 269 ms
//   after:  scan 583 / 515 ms (process CPU 543 / 500 ms), aiApps step 21 / 16 ms,
//           itemBuilding 103 / 100 ms, itemBuildingShare 0.20 / 0.20; du 227 / 254 ms
//
// The cache listing's socket check then took entry types from the listing (paired runs at load
// 7-8, 9 repetitions): scan 638 / 565 -> 598 / 561 ms, userCache step 192 / 177 -> 185 / 140 ms.
//
// Then the large-file step took the figures of the folders the item steps had measured in the
// same scan instead of walking .cache, .local/share, Application Support, .ollama and .lmstudio
// again, and each step's sizes were measured by a helper thread while the step went on judging
// (paired runs of the binaries before and after, alternated, at load 14.3-14.8, 15 repetitions):
//
//   before: scan 644 / 660 ms (process CPU 605 / 576 ms), largeAppData 176 / 189 ms,
//           itemBuilding 154 / 150 ms, itemSizes 250 / 258 ms, peak 19.1 / 19.4 MiB;
//           du 270 / 284 ms (scan / du 2.4 / 2.3)
//   after:  scan 408 / 409 ms (process CPU 449 / 451 ms), largeAppData 51 / 42 ms,
//           itemBuilding 153 / 163 ms, itemSizes 120 / 129 ms, peak 18.6 / 18.3 MiB;
//           du 256 / 278 ms (scan / du 1.6 / 1.5)
//
// What is left is the kernel's work in the walks (fstatat, about 45 % of the samples, and
// getdents), which every entry needs once, and the gates of about 2,000 items: item building
// did not change, so its share rose to 0.39-0.41 as the scan around it got shorter.
//
// The AI tool guard then matched a path against its roots in one pass for all tools instead of
// one pass per tool (paired runs, alternated, load 0.8-1.7, 15 repetitions; the machine ran
// faster than above, and runs vary by 10-15 % between neighbours):
//
//   before: scan 241 / 239 / 276 ms, itemBuilding 98 / 96 / 113 ms, share 0.41 / 0.41 / 0.42
//   after:  scan 234 / 236 / 243 ms, itemBuilding 88 / 95 / 92 ms, share 0.39 / 0.40 / 0.38
//
// Item building is still far from a quarter of the scan. In perf its samples spread over many
// small costs: the per-step preparation of the gate's allow lists (each entry resolved on disk,
// about 14 % of building), each item's lstat for the trash eligibility (8 %), the risk and
// explanation texts' token searches (9 %), the browser guard (7 %) and the identifier's random
// bytes (6 %).
//
// Within a step's memo the gate then kept each lstat answer and the walk of each missing path, so
// an allow-list folder that is not there costs one lstat instead of realpath, stat and an lstat
// per component, and text already in standard form skipped the standardising split (paired runs,
// alternated, pinned to cores 2-5, load 18.8-20.1, 15 repetitions; at that load every figure is
// about twice the quiet machine's):
//
//   before: scan 507 / 454 / 424 ms, itemBuilding 196 / 181 / 169 ms, share 0.39 / 0.39 / 0.40
//   after:  scan 472 / 421 / 489 ms, itemBuilding 156 / 131 / 168 ms, share 0.33 / 0.34 / 0.35
//
// In perf the allow lists' preparation fell from about 11 % of building to 4 %. The gate's tables
// now take about 7 % of it, mostly resolving their folders on disk, which stays per step; their
// plain-text part (entries written out, standardised and lower-cased) is about 2 %, too little
// to be worth keeping across steps.
//
// The risk and explanation texts then found their tokens in one pass over each text, the
// browser check of each item took roots prepared once per step, item ids came from one draw of
// random bytes for 64 ids, and a path already standard was no longer split and joined again to
// standardise it (which every gate and guard does for every path). Paired runs of the binaries
// before and after, alternated, pinned to cores 6-7, 15 repetitions, medians of four pairs, at
// load 18.8-21.6 from other builds (so slower than above):
//
//   before: scan 422 / 391 / 380 / 438 ms, itemBuilding 149 / 141 / 146 / 171 ms,
//           share 0.38 / 0.37 / 0.37 / 0.40
//   after:  scan 359 / 344 / 360 / 380 ms, itemBuilding 108 / 100 / 119 / 126 ms,
//           share 0.30 / 0.29 / 0.32 / 0.32
//
// Instructions counted by callgrind over the same process (warm-up and one timed scan, not
// affected by the load) agree: the scanner thread's fell from 1,453 to 778 million, the items'
// finishing (guards, id, texts, risk) from 351 to 88 million, and the standardising of paths
// from 536 to 79 million. Item building is still above a quarter of the scan.
//
// The gate then lower-cased a judged path once per question instead of once per table check, and
// the allow lists and the Trash gate's narrow rules reused the forms and tables of the question
// instead of building them again (five pairs, alternated, pinned to cores 2-5, load 7.3-13.3,
// 15 repetitions; medians of the pairs' medians, pairs ranging widely with the load):
//
//   before: scan 332 ms (249-383), itemBuilding 109 ms (82-125), share 0.33 (0.33-0.35)
//   after:  scan 294 ms (230-381), itemBuilding 92 ms (70-119), share 0.32 (0.29-0.33)
//
// Where perf loses call stacks (as on a virtual machine), callgrind over the same command with
// "--separate-threads=yes" gives the scanner thread's instructions; "strace -f" its system calls.
// The next round first cut instructions alone: the gate asked the sensitive table once per
// question instead of once per allow list, compared a path whose two forms are one with each
// table once, took the media, app-data and credential checks' forms from the question and its
// program and shared folders from the step's tables; the path text functions stopped splitting
// a path to find its last component or folder; the AI tool guard stopped copying its user
// folders for every item. Item building fell from 452 to 294 million instructions (warm-up and
// one timed scan), yet its time moved within the noise (two pairs at load 3.0-3.7 after the
// first half of these cuts: 53 / 60 -> 49 / 60 ms): it waited on the disk. The scanner thread
// asked the kernel about 11,000 paths per scan, most items three times (the gate's lstat, the
// item's stat, the eligibility's lstat) and each step's tables the same missing folders up to
// six times. Each step's memo then kept the owner with each lstat answer, and one helper asks
// the disk once per path and step for the gate, the item's kind (a real stat only for a link),
// the Trash eligibility and the tables' and browser catalog's presence checks; what the step read
// still ends with the step. Paired runs of the binaries before and after, alternated, pinned to
// cores 2-7, 9 repetitions, medians, at load 5.8-6.4:
//
//   before: scan 194 / 207 / 202 / 198 ms, itemBuilding 50 / 51 / 51 / 50 ms,
//           share 0.26 / 0.25 / 0.25 / 0.25
//   after:  scan 179 / 191 / 192 / 188 ms, itemBuilding 28 / 30 / 32 / 28 ms,
//           share 0.16 / 0.16 / 0.16 / 0.16
//
// and three later pairs, at load 3.4-4.6 but slower throughout: scan 242 / 240 / 290 ->
// 231 / 218 / 254 ms, itemBuilding 67 / 69 / 79 -> 41 / 42 / 45 ms, share 0.28 / 0.27 / 0.28 ->
// 0.18 / 0.19 / 0.18. The scanner thread's path calls fell from 11,000 to 6,200 per scan, and
// item building's instructions to 307 million. The scan gained less than building lost: the
// scanner thread now reaches the size sums sooner and sums more of them itself (itemSizes
// 88-92 -> 94-103 ms). Left: one judged path's forms are still worked out by the scan gate and
// again by the Trash gate (about 3 % of building's instructions), and the AI tool guard still
// compares each path with each of its roots (about 7 %); neither is worth much time now that
// building is a sixth of the scan.
//
// The Linux desktop's cleanup then came in: Firefox, Chromium, Brave and Vivaldi, Flatpak's and
// Snap's caches and leftovers, and temporary entries judged against the process table. The tree
// gained a little of each (Firefox from the package and the Flatpak with their caches and lock
// links left by a crash, one naming a process gone and one the sandbox's number, which the host
// gives a kernel thread; Brave with a stale lock; an installed Flatpak and snap with caches and
// data; the folders of a removed one each), its files spread over five more folders. Paired
// runs of the landed commit before it (44bb984) and of the branch, alternated, pinned to cores
// 8-11, 9 repetitions, medians; on the tree as it was (7 pairs, load 10.7-12.9):
//
//   before: scan 152 / 142 / 153 / 154 / 162 / 206 / 131 ms (median 153), process CPU 223 ms,
//           userCache 49 ms, itemBuilding 31 ms, share 0.205, peak 17.2 MiB
//   after:  scan 166 / 162 / 168 / 157 / 217 / 176 / 147 ms (median 166), process CPU 244 ms,
//           userCache 57 ms, itemBuilding 34 ms, share 0.212, peak 25.1 MiB
//
// and on the tree with the new content (5 pairs, load 11-23, rising): scan 137 / 149 / 272 / 245 /
// 205 -> 189 / 213 / 258 / 281 / 244 ms (medians 205 -> 244), process CPU 230 -> 294 ms,
// browsers 21 -> 29 ms, userCache 68 -> 89 ms, items 2,071 -> 2,076. Where the time goes: the
// temporary files step reads what every process holds once per scan (open files, working folder
// and maps, the maps being most of it: 10-25 ms of processor time depending on the load, on a
// thread of its own beside the first steps, which it slows by 5-8 ms on four cores); the
// sandboxed applications' control groups are read once when a Flatpak or snap cache is found
// (3-4 ms); a lock link whose process is gone sends the browser guard once per scan through this
// user's processes in other PID namespaces (about 4 ms; it went once per brand before the guard
// shared that reading); the process runner now forks a supervisor for the command-line listing
// (about 3 ms). On the new tree the branch also sums some 6,900 files of Firefox's, Brave's,
// the Flatpak's and the snap's caches that the commit before never looked at. The peak rose with
// the program, not the scan: it starts at 15.3 MiB instead of 7.5 MiB, as the platform library
// now brings D-Bus, HTTP and keyring libraries with it. The Trash run's live check over 200
// temporary entries (3 repetitions, medians) took 1,841 ms with a reading per entry and 13.6 ms
// with one reading for the interval.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include <CleanupKit/Guards/LiveOccupancy.hpp>
#include <CleanupKit/Guards/ProcessHoldings.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <PlatformKit/ShiftedWallClock.hpp>

#include "Support/BenchmarkFlags.hpp"
#include "Support/ProcessUsage.hpp"

namespace corvane::bench {
namespace {

struct Settings {
  std::string root;
  long files = 50'000;
};

Settings parseSettings(int& argc, char** argv) {
  const BenchmarkFlags flags(argc, argv, {"root", "files"});
  return {.root = flags.text("root"),
          .files = static_cast<long>(flags.number("files", Settings{}.files))};
}

void writeFile(const std::filesystem::path& path, std::size_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// A file whose blocks are really allocated, as a large download's are.
void writeLargeFile(const std::filesystem::path& path, off_t bytes) {
  std::filesystem::create_directories(path.parent_path());
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor >= 0) {
    (void)::posix_fallocate(descriptor, 0, bytes);
    ::close(descriptor);
  }
}

// Spreads `files` files over the folders every step looks at, in the original platform's places
// and in their Linux counterparts: many cache and log entries with small subtrees, and the fixed
// developer, AI, docker, browser, package, temporary and Trash locations.
void makeTree(const std::filesystem::path& root, long files) {
  const std::filesystem::path home = root / "home";
  struct Spread {
    std::string folder;
    // Listed folders get many entries (the folder's name plus a number), the others a few deep
    // folders.
    bool listed = false;
  };
  const std::vector<Spread> spread = {
      {"Library/Caches/com.example.App", true},
      {"Library/Caches/Google/Product", true},
      {"Library/Logs/Tool", true},
      {".cache/org.example.Tool", true},
      {".local/share/xorg/Xorg.log", true},
      {"Library/Developer/Xcode/DerivedData/Build"},
      {"Library/Developer/Xcode/Archives/Release"},
      {"Library/Developer/CoreSimulator/Caches/dyld"},
      {"Library/Caches/Homebrew/downloads"},
      {".cache/Homebrew/downloads"},
      {".npm/_cacache"},
      {"Library/Caches/Yarn/v6"},
      {"Library/pnpm/store/v3"},
      {".local/share/pnpm/store/v3"},
      {".ollama/logs"},
      {".lmstudio/server-logs"},
      {"Library/Containers/com.docker.docker/Data/cache"},
      {".docker/buildx/cache"},
      {"Library/Safari/LocalStorage"},
      {"Library/Application Support/Google/Chrome/Default/Cache"},
      {".config/google-chrome/Default/Code Cache"},
      {".cache/google-chrome/Default/Cache"},
      {".local/share/Trash/files/Old"},
      {".cache/pip/wheels"},
      {".cache/mozilla/firefox/ab12.default-esr/cache2/entries"},
      {".var/app/org.mozilla.firefox/cache/mozilla/firefox/fp.default/cache2/entries"},
      {".config/BraveSoftware/Brave-Browser/Default/Cache"},
      {".var/app/org.example.Editor/cache/fontconfig"},
      {"snap/example/common/.cache/thumbnails"},
  };
  const long perFolder = std::max(1L, files / static_cast<long>(spread.size()));
  for (const auto& [folderName, listed] : spread) {
    for (long file = 0; file < perFolder; ++file) {
      const std::string group =
          listed ? std::to_string(file % 400) : "part" + std::to_string(file % 20);
      const std::filesystem::path folder =
          listed ? home / (folderName + group) : home / folderName / group;
      writeFile(folder / ("f" + std::to_string(file)),
                512 + static_cast<std::size_t>(file % 7) * 700);
    }
  }
  for (const char* folder : {"system/tmp/build", "system/var/tmp/cores", "system/var/log/app",
                             "system/Library/Logs/Reports", "system/var/folders/T/session",
                             "system/var/log/journal/0123abcd"}) {
    for (int file = 0; file < 40; ++file) {
      writeFile(root / folder / ("f" + std::to_string(file)), 8192);
    }
  }
  // Installer and Linux packages in the personal folders, large recordings, and the containers
  // and support folders of applications that are gone.
  for (int package = 0; package < 20; ++package) {
    writeFile(home / "Downloads" / ("Setup" + std::to_string(package) + ".dmg"), 8192);
    writeFile(home / "Downloads" / ("tool" + std::to_string(package) + "_amd64.deb"), 8192);
  }
  writeFile(home / "Desktop/Tool.pkg", 8192);
  writeFile(home / "Desktop/tool.x86_64.rpm", 8192);
  writeFile(home / "Documents/App.flatpak", 8192);
  writeLargeFile(home / "Movies/Capture.mov", 120 << 20);
  writeLargeFile(home / "Videos/Recording.mkv", 120 << 20);
  for (int app = 0; app < 40; ++app) {
    const std::string name = "com.gone.App" + std::to_string(app);
    writeFile(home / "Library/Containers" / name / "Data/Library/Caches/cache.db", 8192);
    writeFile(home / "Library/Application Support" / name / "state.json", 4096);
  }
  std::filesystem::create_directories(home / ".local/share/Trash/info");
  // Firefox from the package and the Flatpak, and Brave, each with a lock link left by a crash
  // (its process gone, or the sandbox's number, which the host gives a kernel thread); an
  // installed Flatpak and snap with their caches and data, and the folders of a removed one each.
  std::ofstream(home / ".mozilla/firefox/profiles.ini")
      << "[Profile0]\nName=default-esr\nIsRelative=1\nPath=ab12.default-esr\n";
  std::filesystem::create_directories(home / ".mozilla/firefox/ab12.default-esr");
  std::filesystem::create_symlink("127.0.1.1:+4194000",
                                  home / ".mozilla/firefox/ab12.default-esr/lock");
  const std::filesystem::path flatpakProfiles =
      home / ".var/app/org.mozilla.firefox/.mozilla/firefox";
  std::filesystem::create_directories(flatpakProfiles / "fp.default");
  std::ofstream(flatpakProfiles / "profiles.ini") << "[Profile0]\nPath=fp.default\n";
  std::filesystem::create_symlink("127.0.1.1:+2", flatpakProfiles / "fp.default/lock");
  std::filesystem::create_symlink("benchhost-4194001",
                                  home / ".config/BraveSoftware/Brave-Browser/SingletonLock");
  for (const char* id : {"org.example.Editor", "org.mozilla.firefox"}) {
    const std::filesystem::path flatpak = home / ".local/share/flatpak/app" / id;
    std::filesystem::create_directories(flatpak / "x86_64/stable/0a1b/files");
    std::filesystem::create_symlink("0a1b", flatpak / "x86_64/stable/active");
    std::filesystem::create_symlink("x86_64/stable", flatpak / "current");
  }
  const std::filesystem::path exports = home / ".local/share/flatpak/exports/share/applications";
  std::filesystem::create_directories(exports);
  std::ofstream(exports / "org.example.Editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Editor\n";
  writeFile(home / ".var/app/org.example.Editor/config/settings.ini", 4096);
  writeFile(root / "system/var/lib/snapd/snaps/example_31.snap", 8192);
  std::filesystem::create_directories(root / "system/snap/example/31/meta");
  std::filesystem::create_symlink("31", root / "system/snap/example/current");
  writeFile(home / "snap/example/31/.config/state", 4096);
  writeFile(home / ".var/app/org.gone.Viewer/data/library.db", 96 * 1024);
  writeFile(home / "snap/oldtool/common/state.db", 96 * 1024);
}

JunkScanner::Environment environmentFor(const std::filesystem::path& root) {
  PlatformContext context =
      PlatformContext::forHome((root / "home").string(), (root / "system").string(),
                               (root / "system/var/folders/T").string());
  // Two days ahead: the tree's temporary files, however freshly made, have been quiet for a day,
  // so the step judges them all the way, the process table included, as it judges the leftovers
  // of a real machine.
  context.clock = std::make_shared<ShiftedWallClock>(std::chrono::hours(48));
  JunkScanner::Environment environment = JunkScanner::Environment::defaults(std::move(context));
  // Installed tools and applications are the machine's, not the tree's: leave them out.
  environment.cliTools = [](const auto&, const auto&) { return std::vector<CliTool>{}; };
  environment.installedApps = [](const auto&, const auto&) { return std::vector<InstalledApp>{}; };
  return environment;
}

// Seconds each step took in one scan, from the step tokens' arrival times.
class StepTimes {
 public:
  void record(const std::string& token) {
    if (token.find('|') != std::string::npos) {
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!current_.empty()) {
      seconds_[current_] += std::chrono::duration<double>(now - started_).count();
    }
    current_ = token;
    started_ = now;
  }
  void report(benchmark::State& state, int scans) const {
    for (const auto& [step, total] : seconds_) {
      if (step != "done") {
        state.counters[step + "_ms"] = total * 1000.0 / scans;
      }
    }
  }

 private:
  std::map<std::string, double> seconds_;
  std::string current_;
  std::chrono::steady_clock::time_point started_;
};

void fullScan(benchmark::State& state, const std::filesystem::path& root) {
  JunkScanner scanner(environmentFor(root));
  std::size_t items = 0;
  (void)scanner.scan({}, {}, {});
  StepTimes times;
  int scans = 0;
  std::chrono::duration<double> scanning{};
  std::chrono::duration<double> building{};
  std::chrono::duration<double> measuring{};
  resetPeakResident();
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    const std::vector<CleanupCategoryGroup> groups =
        scanner.scan({}, {}, [&times](double, const std::string& token) { times.record(token); });
    scanning += std::chrono::steady_clock::now() - started;
    const JunkScanner::ItemTimes itemTimes = scanner.lastItemTimes();
    building += itemTimes.building;
    measuring += itemTimes.measuring;
    ++scans;
    items = 0;
    for (const CleanupCategoryGroup& group : groups) {
      items += group.items.size();
    }
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = static_cast<double>(items);
  state.counters["peak_MiB"] = static_cast<double>(peakResidentKiB()) / 1024.0;
  if (scans > 0) {
    times.report(state, scans);
    state.counters["itemBuilding_ms"] = (building - measuring).count() * 1000.0 / scans;
    state.counters["itemSizes_ms"] = measuring.count() * 1000.0 / scans;
    state.counters["itemBuildingShare"] = (building - measuring) / scanning;
  }
}

// One reading of what this machine's processes hold in its temporary folders, which the
// temporary files step takes once per scan.
void processHoldings(benchmark::State& state) {
  std::size_t readings = 0;
  for (auto _ : state) {
    const std::optional<ProcessHoldings> holdings =
        ProcessHoldings::read("/proc", {"/tmp", "/var/tmp"});
    readings += holdings ? 1 : 0;
    benchmark::DoNotOptimize(holdings);
  }
  if (readings == 0) {
    state.SkipWithError("the process table could not be read");
  }
}

// The Trash run's live check over `entries` temporary entries, as "Select All" hands them over:
// one run per iteration, each with a check of its own whose readings of the process table last
// `lifetime` (zero: one reading per entry).
void trashRunOccupancy(benchmark::State& state, const std::filesystem::path& root,
                       Clock::Duration lifetime) {
  const std::filesystem::path system = root / "occupancy";
  std::vector<std::string> entries;
  for (int entry = 0; entry < 200; ++entry) {
    const std::filesystem::path path = system / "tmp" / ("entry-" + std::to_string(entry));
    if (!std::filesystem::exists(path)) {
      writeFile(path / "data.bin", 4096);
    }
    entries.push_back(path.string());
  }
  const PlatformContext context = PlatformContext::forHome(
      (root / "home").string(), system.string(), (system / "tmp").string());
  std::size_t refused = 0;
  for (auto _ : state) {
    const LiveOccupancy::Check check = LiveOccupancy::live(context, "/proc", lifetime);
    for (const std::string& entry : entries) {
      refused += check(entry) ? 1 : 0;
    }
  }
  state.counters["entries"] = static_cast<double>(entries.size());
  state.counters["refused"] = static_cast<double>(refused);
}

// The peer: "du -s" over the same folders, one run per iteration.
void diskUsagePeer(benchmark::State& state, const std::filesystem::path& root) {
  const std::vector<std::string> command = {"/usr/bin/du", "-s", "--block-size=1",
                                            (root / "home").string(), (root / "system").string()};
  double cpuSeconds = 0;
  std::int64_t peakKiB = 0;
  for (auto _ : state) {
    const std::optional<PeerRun> run = runPeer(command);
    if (!run || !run->succeeded) {
      state.SkipWithError("du did not run");
      return;
    }
    state.SetIterationTime(run->wallSeconds);
    cpuSeconds += run->cpuSeconds;
    peakKiB = std::max(peakKiB, run->peakResidentKiB);
  }
  state.counters["cpu_s"] = cpuSeconds / static_cast<double>(state.iterations());
  state.counters["peak_MiB"] = static_cast<double>(peakKiB) / 1024.0;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  const Settings settings = parseSettings(argc, argv);
  std::filesystem::path root = settings.root;
  const bool ownTree = root.empty();
  if (ownTree) {
    root = std::filesystem::temp_directory_path() / ("junk-scan-" + std::to_string(::getpid()));
  }
  if (!std::filesystem::exists(root / "home")) {
    makeTree(root, settings.files);
  }
  benchmark::RegisterBenchmark("JunkScan/full",
                               [&](benchmark::State& state) { fullScan(state, root); })
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->MeasureProcessCPUTime();
  benchmark::RegisterBenchmark("JunkScan/processHoldings", processHoldings)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("JunkScan/trashRunOccupancy/readingPerEntry",
                               [&](benchmark::State& state) {
                                 trashRunOccupancy(state, root, corvane::Clock::Duration::zero());
                               })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("JunkScan/trashRunOccupancy/readingPerInterval",
                               [&](benchmark::State& state) {
                                 trashRunOccupancy(state, root,
                                                   corvane::LiveOccupancy::readingLifetime);
                               })
      ->Unit(benchmark::kMillisecond);
  if (::access("/usr/bin/du", X_OK) == 0) {
    benchmark::RegisterBenchmark("JunkScan/du",
                                 [&](benchmark::State& state) { diskUsagePeer(state, root); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (ownTree) {
    std::filesystem::remove_all(root);
  }
  return 0;
}
