// The monitor at the dashboard's demand (main window and monitor page shown) on the real samplers
// for 60 seconds after a minute of warm-up, with history recording off (the default) and on: the
// process's processor time as a share of one core, how much its resident memory and its heap in use
// grew, the snapshot publications and the history frames kept. Beside it, over the same minute,
// top refreshing every second (`top -b -d 1 -n 60`, output thrown away) as the peer: its share of
// a core and the ratio of ours to it. Goals: at most half of top's share, no growth. While
// recording, the heap grows by design until the history reaches its limits (125 recent frames, one
// minute sample a minute for the retention period).
// Measured (15 cores shared with builds, load 12 to 24, about 294 processes of which 154 kernel
// threads, recording off, the previous build and this one alternated, two rounds each):
//   build                                       ours     top      ratio
//   before (open, read, close per file; two     0.55 %   0.64 %   0.87
//   stat reads per process and measurement)     0.71 %   0.84 %   0.85
//   after (kept descriptors re-read with        0.54 %   1.13 %   0.48
//   pread, one stat read, runs cached)          0.34 %   0.66 %   0.51
// Before, 63 % of the samples were the kernel opening, reading and closing /proc/<pid> files and
// resolving program links component by component; after, what is left is mostly the kernel
// formatting the stat records (one pread per process every 4 seconds for the processor list).
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include <MonitorKit/Hardware/HostSummary.hpp>
#include <MonitorKit/Hardware/MacHardwareIdentity.hpp>
#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Support/ProcessUsage.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Processor time of the whole process (every sampler thread included), in seconds.
double processSeconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// Resident memory in kilobytes, from /proc/self/statm.
double residentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long total = 0;
  long resident = 0;
  statm >> total >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Heap bytes in use, in kilobytes, over every allocator arena.
double heapKilobytes() {
  return static_cast<double>(::mallinfo2().uordblks) / 1024.0;
}

// Drives a main queue the way the application's event loop does: it sleeps until the next task
// is due or another thread posts one, so waiting costs no processor time of its own.
class EventLoop {
 public:
  explicit EventLoop(MainQueue& mainQueue) : mainQueue_(mainQueue) {
    mainQueue_.setWakeHandler([this] {
      {
        const std::lock_guard lock(mutex_);
        posted_ = true;
      }
      wake_.notify_one();
    });
  }
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  ~EventLoop() { mainQueue_.setWakeHandler({}); }

  // Runs the queue in real time for `span`.
  void run(std::chrono::steady_clock::duration span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < until) {
      mainQueue_.drain();
      auto wakeAt = until;
      if (const auto next = mainQueue_.timeUntilNextTask()) {
        wakeAt = std::min(wakeAt, std::chrono::steady_clock::now() + *next);
      }
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, wakeAt, [this] { return posted_; });
      posted_ = false;
    }
  }

 private:
  MainQueue& mainQueue_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool posted_ = false;
};

void soakAtDashboardDemand(benchmark::State& state) {
  const bool recording = state.range(0) != 0;
  std::string pattern = std::filesystem::temp_directory_path() / "corvane-monitor-soak-XXXXXX";
  const std::string folder = ::mkdtemp(pattern.data());
  auto clock = std::make_shared<SystemClock>();
  MainQueue mainQueue(clock);
  EventLoop loop(mainQueue);
  NotificationCenter notifications;
  UserDefaults defaults(folder + "/defaults.json", notifications);
  (void)defaults.set(MonitorHistoryRecorder::enabledDefaultsKey, recording);

  MonitorHistoryRecorderEnvironment recorderEnvironment;
  recorderEnvironment.mainQueue = &mainQueue;
  recorderEnvironment.clock = clock;
  recorderEnvironment.defaults = &defaults;
  recorderEnvironment.notifications = &notifications;
  recorderEnvironment.directory = folder;
  recorderEnvironment.processes = ProcessInspector::sharedPointer();
  recorderEnvironment.requestExit = [](const MonitoredProcessIdentity&) {
    return MonitoredApplicationExit::Result::rejected;
  };
  MonitorServiceEnvironment environment;
  environment.mainQueue = &mainQueue;
  environment.clock = clock;
  environment.makeSamplers = [&folder] {
    return MonitorServiceSamplers::machine(SamplerEnvironment::machine(),
                                           PlatformContext::forHome(folder + "/home"));
  };
  environment.readHost = [](const std::vector<DiskVolume>& disks,
                            const std::vector<GPUInfo>& gpus) {
    return HostSummary::read(disks, gpus, MacHardwareIdentity::shared(), SystemRoots::machine());
  };
  const auto service = MonitorService::create(
      std::move(environment),
      std::make_shared<MonitorHistoryRecorder>(std::move(recorderEnvironment)));
  service->setMainWindowVisible(true);
  service->setMonitorPageVisible(true);
  int publications = 0;
  const Connection counting =
      service->snapshotChanged.connect([&](const MonitorSnapshot&) { ++publications; });

  for (auto _ : state) {
    // Warm-up: caches and baselines, and the chart series and traffic history fill their 60
    // places, so what follows is the steady state.
    loop.run(60s);
    const double residentBefore = residentKilobytes();
    const double heapBefore = heapKilobytes();
    const int publicationsBefore = publications;
    const double processorBefore = processSeconds();
    const auto started = std::chrono::steady_clock::now();
    // The peer: top refreshing every second over the same minute, its output thrown away.
    std::optional<bench::PeerRun> top;
    std::thread peer([&top] {
      top = bench::runPeer({"/usr/bin/top", "-b", "-d", "1", "-n", "60"});
    });
    loop.run(60s);
    peer.join();
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double spent = processSeconds() - processorBefore;
    state.SetIterationTime(spent);
    state.counters["core_percent"] = spent / elapsed * 100;
    if (top && top->succeeded) {
      const double topPercent = top->cpuSeconds / top->wallSeconds * 100;
      state.counters["top_core_percent"] = topPercent;
      state.counters["ratio_to_top"] = spent / elapsed * 100 / topPercent;
    }
    state.counters["rss_growth_kb"] = residentKilobytes() - residentBefore;
    state.counters["heap_growth_kb"] = heapKilobytes() - heapBefore;
    state.counters["publications"] = publications - publicationsBefore;
    state.counters["history_frames"] =
        static_cast<double>(service->history().archive().recent.size());
  }
  bool finished = false;
  service->history().finishRecording([&] { finished = true; });
  while (!finished) {
    loop.run(10ms);
  }
  std::filesystem::remove_all(folder);
}

BENCHMARK(soakAtDashboardDemand)
    ->ArgName("recording")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace corvane

BENCHMARK_MAIN();
