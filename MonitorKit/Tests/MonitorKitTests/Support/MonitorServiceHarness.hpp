// A monitor service on virtual time: a manual main queue, samplers that publish on command, a
// counted host reader, and a history recorder on a temporary folder with its own defaults and
// notification centre.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "SamplingHarness.hpp"

namespace corvane::testing {

// Publishes what the test hands it, as if a read had produced it, and counts its reads and the
// fresh starts that reset a real sampler's baselines.
template <typename T>
class ScriptedSampler final : public Sampler<T> {
 public:
  // The environment's clock and timer queue are what drive this sampler, so samplers built from
  // one environment move on together.
  ScriptedSampler(int interval, SamplerEnvironment environment)
      : Sampler<T>(interval, "test.sampler", nullptr, std::move(environment)) {}
  void deliver(std::optional<T> value) { this->publish(std::move(value)); }

  // Atomic, so a test can look at the counts even while the sampler runs its overrides on another
  // thread.
  std::atomic<int> reads = 0;
  std::atomic<int> freshStarts = 0;

 private:
  // Counting is all a read does. A timer that fires raises `reads` but yields no value; values
  // come only from `deliver`.
  void read() override { ++reads; }
  void samplingDidStart() override { ++freshStarts; }
};

// Owns one scripted sampler for each slot of MonitorServiceSamplers, and records what is asked of
// the slots that are plain callbacks. Tests keep this object and hand out `view()`.
struct ScriptedSamplers {
  template <typename T>
  using Scripted = std::shared_ptr<ScriptedSampler<T>>;

  // The number given to each sampler is its interval. All of them share one environment, so a
  // single move of its clock can make several due at once.
  explicit ScriptedSamplers(const SamplerEnvironment& environment)
      : cpuLoad(makeSampler<ScriptedSampler<CPULoad>>(1, environment)),
        cpuAverage(makeSampler<ScriptedSampler<CPUAverageLoad>>(2, environment)),
        ram(makeSampler<ScriptedSampler<RAMUsage>>(1, environment)),
        topCPU(makeSampler<ScriptedSampler<std::vector<TopProcess>>>(4, environment)),
        topRAM(makeSampler<ScriptedSampler<std::vector<TopProcess>>>(10, environment)),
        disks(makeSampler<ScriptedSampler<std::vector<DiskVolume>>>(5, environment)),
        diskActivity(makeSampler<ScriptedSampler<DiskActivity>>(5, environment)),
        network(makeSampler<ScriptedSampler<NetworkOverview>>(1, environment)),
        gpus(makeSampler<ScriptedSampler<std::vector<GPUInfo>>>(3, environment)),
        sensors(makeSampler<ScriptedSampler<std::vector<SensorReading>>>(5, environment)),
        battery(makeSampler<ScriptedSampler<BatteryInfo>>(15, environment)) {}

  // Copies shared pointers, so a value delivered through a member here comes out of the very
  // sampler the receiver holds. The callbacks capture `this`, so this object must stay in place
  // for as long as the returned struct is used.
  [[nodiscard]] MonitorServiceSamplers view() {
    MonitorServiceSamplers samplers;
    samplers.cpuLoad = cpuLoad;
    samplers.cpuAverage = cpuAverage;
    samplers.ram = ram;
    samplers.topCPU = topCPU;
    samplers.topRAM = topRAM;
    samplers.disks = disks;
    samplers.diskActivity = diskActivity;
    samplers.network = network;
    samplers.gpus = gpus;
    samplers.sensors = sensors;
    samplers.battery = battery;
    // Looks at the flag on each call, so a test can flip it after the view was made.
    samplers.sensorsAvailable = [this] { return sensorsAvailable; };
    // Keeps every call in order, repeats included: enabling and then disabling leaves {true,
    // false}.
    samplers.applyPublicIPLookupPreference = [this](bool enabled) {
      lookupPreferences.push_back(enabled);
    };
    samplers.clearIPHistory = [this] { ++ipHistoryClears; };
    return samplers;
  }

  Scripted<CPULoad> cpuLoad;
  Scripted<CPUAverageLoad> cpuAverage;
  Scripted<RAMUsage> ram;
  Scripted<std::vector<TopProcess>> topCPU;
  Scripted<std::vector<TopProcess>> topRAM;
  Scripted<std::vector<DiskVolume>> disks;
  Scripted<DiskActivity> diskActivity;
  Scripted<NetworkOverview> network;
  Scripted<std::vector<GPUInfo>> gpus;
  Scripted<std::vector<SensorReading>> sensors;
  Scripted<BatteryInfo> battery;
  bool sensorsAvailable = true;
  std::vector<bool> lookupPreferences;
  int ipHistoryClears = 0;
};

// Construction prepares only the surroundings; `recorder` and `service` stay null until `build`. A
// test can therefore change the defaults first, then build, deliver values through `samplers`, and
// use `settle` or `advance` to let them arrive.
class ServiceHarness {
 public:
  ServiceHarness() { defaults_ = makeDefaults(); }

  // Builds the service; the recorder's first load is waited for.
  void build(MonitorHistoryRecorderEnvironment::ExitRequest requestExit = nullptr) {
    MonitorHistoryRecorderEnvironment recorderEnvironment;
    recorderEnvironment.mainQueue = &mainQueue;
    recorderEnvironment.clock = time.clock;
    recorderEnvironment.defaults = defaults_.get();
    recorderEnvironment.notifications = &notifications;
    recorderEnvironment.directory = folder.path() + "/history";
    // Quit actions in these tests target real child processes.
    recorderEnvironment.processes = ProcessInspector::sharedPointer();
    // Without a handler from the test, each exit request is answered with `rejected` and no
    // process is touched.
    recorderEnvironment.requestExit =
        requestExit ? std::move(requestExit) : [](const MonitoredProcessIdentity&) {
          return MonitoredApplicationExit::Result::rejected;
        };
    // Comes before the service, which takes the recorder when it is created.
    recorder = std::make_shared<MonitorHistoryRecorder>(std::move(recorderEnvironment));

    MonitorServiceEnvironment environment;
    environment.mainQueue = &mainQueue;
    environment.clock = time.clock;
    environment.makeSamplers = [this] { return samplers.view(); };
    // The label carries the number of disks handed in, so a test can tell which list a host read
    // saw: two disks give "2 volumes".
    environment.readHost = [this](const std::vector<DiskVolume>& disks,
                                  const std::vector<GPUInfo>&) {
      ++hostReads;
      HostSummary host = HostSummary::empty();
      host.storageLabel = std::to_string(disks.size()) + " volumes";
      return host;
    };
    // Holds on to the callback instead of watching anything; the test calls `identityCallback`
    // itself to play an identity change.
    environment.setOnIdentityUpdated = [this](std::function<void()> callback) {
      identityCallback = std::move(callback);
    };
    service = MonitorService::create(std::move(environment), recorder);
    // Loading ends on the storage's own queue, so draining once would not be enough.
    settle([this] { return recorder->ready(); });
  }

  // Drains the main queue until `done` holds, letting the storage's queue work in real time.
  void settle(const std::function<bool()>& done) {
    // Real time, because the virtual clock stands still in this loop and a deadline on it would
    // never pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (true) {
      mainQueue.drain();
      // Tested before the deadline, so a condition met by the last drain still counts. On a
      // timeout the failure is recorded but the caller carries on.
      if (done()) {
        return;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the main queue never settled";
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Moves virtual time on in steps of at most `step`, firing timers and draining after each.
  void advance(Clock::Duration span, Clock::Duration step = std::chrono::milliseconds(10)) {
    // A span of 25 ms with the default step runs as 10, 10 and 5 ms; a zero or negative span does
    // nothing. `step` must be above zero, or `span` would never shrink.
    while (span > Clock::Duration::zero()) {
      const Clock::Duration next = std::min(span, step);
      // The clock moves first so that timers due at the new time fire now, and the drain comes
      // last so that what they queued runs before the next step. Unlike VirtualTime::advance, this
      // does not wait for a sampler to finish reading.
      time.clock->advance(next);
      time.timers->fireDue();
      mainQueue.drain();
      span -= next;
    }
  }

  // Each call makes a new object over the same file and notification centre, separate from the one
  // `defaults()` returns.
  [[nodiscard]] std::unique_ptr<UserDefaults> makeDefaults() const {
    return std::make_unique<UserDefaults>(folder.path() + "/defaults.json", notifications);
  }
  [[nodiscard]] UserDefaults& defaults() const { return *defaults_; }

  // Declared first because `mainQueue` and `samplers` are initialised from it.
  VirtualTime time;
  MainQueue mainQueue{time.clock};
  TemporaryDirectory folder;
  // Mutable so that the const `makeDefaults` can pass it on as a non-const object.
  mutable NotificationCenter notifications;
  ScriptedSamplers samplers{time.environment()};
  int hostReads = 0;
  std::function<void()> identityCallback;
  std::shared_ptr<MonitorHistoryRecorder> recorder;
  std::shared_ptr<MonitorService> service;

 private:
  std::unique_ptr<UserDefaults> defaults_;
};

}  // namespace corvane::testing
