// The monitor service with its real samplers over a fixture /proc and /sys in a
// temporary folder, on a test's main queue and virtual time: a busy processor, memory under no
// pressure, one nearly full system volume and one network interface. Nothing of the real machine
// is read, and the service's preferences and history stay in the folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <net/if.h>

#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <MonitorKit/Service/MonitorSamplerSources.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/DesktopEntryIndex.hpp>
#include <PlatformKit/HttpClient.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/TimerQueue.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class FixtureMonitorMachine {
 public:
  // Of each 100 processor ticks, this many are busy.
  static constexpr std::uint64_t busyTicks = 90;
  static constexpr double systemVolumeBytes = 100e9;
  static constexpr double systemVolumeAvailableBytes = 10e9;

  // The volumes' home and the address history come from `context`.
  FixtureMonitorMachine(std::shared_ptr<ManualClock> clock, MainQueue& queue,
                        const PlatformContext& context)
      : clock_(std::move(clock)),
        queue_(queue),
        timers_(std::make_shared<TimerQueue>(clock_, TimerQueue::Drive::manual)) {
    writeKernelFiles();
    const SystemRoots roots = SystemRoots::under(folder_.path());
    const auto processes = std::make_shared<const ProcessInspector>(
        roots,
        std::make_shared<const RunningApplications>(
            roots.proc,
            std::make_shared<DesktopEntryIndex>(std::vector<std::string>{folder_ / "applications"},
                                                std::vector<std::string>{}),
            ::getuid(), std::vector<std::string>{}));
    VolumeSources volumes;
    volumes.roots = roots;
    volumes.labelFolder = folder_ / "dev/disk/by-label";
    volumes.homeDirectory = context.homeDirectory;
    volumes.userName = "me";
    volumes.capacity = [](const std::string& mountPoint) -> std::optional<FileSystemCapacity> {
      if (mountPoint != "/") {
        return std::nullopt;
      }
      return FileSystemCapacity{systemVolumeBytes, systemVolumeAvailableBytes,
                                systemVolumeAvailableBytes};
    };
    samplers_ = MonitorServiceSamplers::over(
        SamplerEnvironment{clock_, timers_},
        MonitorSamplerSources{
            .roots = roots,
            .processes = processes,
            .volumes = std::move(volumes),
            .network = NetworkSamplerSources{
                .roots = roots,
                .addressList =
                    [] {
                      return std::optional(std::vector<InterfaceAddressEntry>{
                          {"eth0", IFF_UP | IFF_RUNNING, "192.0.2.10", true}});
                    },
                .wifi = [] { return std::optional<WiFiInterfaceState>(); },
                .http = http_,
                .defaults = defaults_,
                .historyStore = std::make_shared<IPPublicHistoryStore>(context)},
            .pciDatabasePath = folder_ / "pci.ids",
        });

    MonitorHistoryRecorderEnvironment recorderEnvironment;
    recorderEnvironment.mainQueue = &queue;
    recorderEnvironment.clock = clock_;
    recorderEnvironment.defaults = &defaults_;
    recorderEnvironment.notifications = &notifications_;
    recorderEnvironment.directory = folder_ / "history";
    recorderEnvironment.processes = processes;
    recorderEnvironment.requestExit = [](const MonitoredProcessIdentity&) {
      return MonitoredApplicationExit::Result::rejected;
    };
    recorder_ = std::make_shared<MonitorHistoryRecorder>(std::move(recorderEnvironment));

    MonitorServiceEnvironment environment;
    environment.mainQueue = &queue;
    environment.clock = clock_;
    environment.makeSamplers = [this] { return samplers_; };
    environment.readHost = [](const std::vector<DiskVolume>&, const std::vector<GPUInfo>&) {
      return HostSummary::empty();
    };
    service_ = MonitorService::create(std::move(environment), recorder_);
  }
  FixtureMonitorMachine(const FixtureMonitorMachine&) = delete;
  FixtureMonitorMachine& operator=(const FixtureMonitorMachine&) = delete;

  [[nodiscard]] MonitorService& service() const { return *service_; }
  [[nodiscard]] const MonitorHistoryRecorder& recorder() const { return *recorder_; }

  // Call after each move of virtual time: the processor's counters move on one tick per virtual
  // millisecond, the samplers whose timers are due read, and every reading reaches the main queue
  // before it drains.
  void timeMoved() {
    waitForSamplers();
    cpuTicks_ += static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_->monotonicNow() - lastMove_)
            .count());
    lastMove_ = clock_->monotonicNow();
    writeProcessorTimes();
    timers_->fireDue();
    waitForSamplers();
  }

  // Moves virtual time on in 50 ms steps, each followed by `timeMoved` and a drained main queue,
  // until `done` holds.
  bool runUntil(const std::function<bool()>& done) {
    return eventually([&] {
      clock_->advance(std::chrono::milliseconds(50));
      timeMoved();
      queue_.drain();
      return done();
    });
  }

 private:
  void waitForSamplers() const {
    for (const MonitorSamplerID key : allCases<MonitorSamplerID>()) {
      dynamic_cast<SamplerCore&>(*samplers_.sampling(key)).waitUntilIdle();
    }
  }

  // cpu user nice system idle iowait irq softirq steal, for the machine and its one processor.
  void writeProcessorTimes() const {
    const std::uint64_t busy = cpuTicks_ * busyTicks / 100;
    const std::string times =
        std::to_string(busy) + " 0 0 " + std::to_string(cpuTicks_ - busy) + " 0 0 0 0 0 0\n";
    folder_.writeFile("proc/stat",
                      "cpu  " + times + "cpu0 " + times + "btime 1700000000\nprocesses 42\n");
  }

  void writeKernelFiles() {
    cpuTicks_ = 100'000;
    writeProcessorTimes();
    folder_.writeFile("sys/devices/system/cpu/online", "0\n");
    folder_.writeFile("proc/meminfo",
                      "MemTotal:       16777216 kB\nMemFree:         8388608 kB\n"
                      "MemAvailable:   10485760 kB\nActive:          3000000 kB\n"
                      "Inactive:        2000000 kB\nActive(file):    2000000 kB\n"
                      "Inactive(file):  1500000 kB\nSwapTotal:       4194304 kB\n"
                      "SwapFree:        4194304 kB\n");
    folder_.writeFile("proc/vmstat", "pswpin 10\npswpout 20\n");
    folder_.writeFile("proc/pressure/memory",
                      "some avg10=0.00 avg60=0.00 avg300=0.00 total=10\n"
                      "full avg10=0.00 avg60=0.00 avg300=0.00 total=5\n");
    folder_.writeFile("proc/self/mountinfo",
                      "21 27 0:20 / /proc rw - proc proc rw\n"
                      "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n");
    const std::string disk = "devices/pci0000:00/0000:00:02.0/virtio1/block/vda";
    folder_.writeFile("sys/" + disk + "/dev", "254:0\n");
    folder_.writeFile("sys/" + disk + "/removable", "0\n");
    folder_.makeLink("sys/dev/block/254:0", "../../" + disk);
    folder_.writeFile("sys/class/net/eth0/statistics/rx_bytes", "1000000\n");
    folder_.writeFile("sys/class/net/eth0/statistics/tx_bytes", "2000000\n");
  }

  TemporaryDirectory folder_;
  std::shared_ptr<ManualClock> clock_;
  MainQueue& queue_;
  std::shared_ptr<TimerQueue> timers_;
  NotificationCenter notifications_;
  UserDefaults defaults_{folder_ / "config/defaults.json", notifications_};
  HttpClient http_;
  std::uint64_t cpuTicks_ = 0;
  Clock::Instant lastMove_ = clock_->monotonicNow();
  MonitorServiceSamplers samplers_;
  std::shared_ptr<MonitorHistoryRecorder> recorder_;
  std::shared_ptr<MonitorService> service_;
};

}  // namespace corvane::testing
