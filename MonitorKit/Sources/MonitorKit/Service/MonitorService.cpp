// The monitor service: demand step, publication receivers, the staged snapshot and its commits.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <MonitorKit/Hardware/MacHardwareIdentity.hpp>
#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <MonitorKit/Sampling/SamplerCore.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane {

MonitorServiceEnvironment MonitorServiceEnvironment::machine(const PlatformContext& context) {
  MonitorServiceEnvironment environment;
  environment.mainQueue = &MainQueue::shared();
  // This is the clock the samplers stamp their publications with, so the service's own times can
  // be compared with theirs.
  environment.clock = SamplerEnvironment::machine().clock;
  // The context is captured by value, because the function may be called after the caller's
  // reference has ended.
  environment.makeSamplers = [context] {
    return MonitorServiceSamplers::machine(SamplerEnvironment::machine(), context);
  };
  environment.readHost = [](const std::vector<DiskVolume>& disks,
                            const std::vector<GPUInfo>& gpus) {
    return HostSummary::read(disks, gpus, MacHardwareIdentity::shared(), SystemRoots::machine());
  };
  environment.setOnIdentityUpdated = [](std::function<void()> callback) {
    MacHardwareIdentity::shared().setOnIdentityUpdated(std::move(callback));
  };
  return environment;
}

// The clock and makeSamplers are taken from environment_, since the parameter has been moved from
// by then; environment_ must therefore be declared before snapshot_ and samplers_. No callback is
// wired here, because weak_from_this() is still empty during construction; create does that.
MonitorService::MonitorService(Token, MonitorServiceEnvironment environment,
                               std::shared_ptr<MonitorHistoryRecorder> history)
    : environment_(std::move(environment)),
      snapshot_(MonitorSnapshot::empty(environment_.clock->now())),
      samplers_(environment_.makeSamplers()),
      history_(std::move(history)) {
  // Every sampler ID gets its entry here, and the later at(key) calls rely on that.
  for (const MonitorSamplerID key : allCases<MonitorSamplerID>()) {
    samplerTable_[key] = samplers_.sampling(key);
  }
  snapshot_.host = environment_.readHost({}, {});
  // Both snapshots start equal. From here on receivers change only the staged one, and a commit
  // copies it over.
  stagedSnapshot_ = snapshot_;
}

MonitorService::~MonitorService() {
  // The machine's identity outlives the service; it must not keep calling into a dead one. The
  // callback holds the service weakly, so clearing it is only tidiness.
  if (environment_.setOnIdentityUpdated) {
    environment_.setOnIdentityUpdated({});
  }
}

// Builds the service in two steps: the callbacks need weak pointers to it, which exist only once
// make_shared has returned. The receivers are in place before the caller gets the service, so no
// publication can come before them.
std::shared_ptr<MonitorService> MonitorService::create(
    MonitorServiceEnvironment environment, std::shared_ptr<MonitorHistoryRecorder> history) {
  if (!history) {
    throw std::invalid_argument("MonitorService: no history recorder");
  }
  auto service =
      std::make_shared<MonitorService>(Token{}, std::move(environment), std::move(history));
  if (service->environment_.setOnIdentityUpdated) {
    MainQueue* mainQueue = service->environment_.mainQueue;
    // The callback only posts to the main queue, where the staged snapshot is changed. It captures
    // the queue pointer by itself, so it need not touch the service to post.
    service->environment_.setOnIdentityUpdated(
        [weak = std::weak_ptr<MonitorService>(service), mainQueue] {
          mainQueue->post([weak] {
            if (const auto self = weak.lock()) {
              self->refreshHost();
              self->scheduleSnapshotCommit();
            }
          });
        });
  }
  service->wireReceivers();
  service->history_->attach(service);
  return service;
}

namespace {

// Set once the shared service exists, so the process's end can stop it without making one.
std::atomic<MonitorService*> madeShared{nullptr};

}  // namespace

MonitorService& MonitorService::shared() {
  static const std::shared_ptr<MonitorService> instance = [] {
    const PlatformContext& context = PlatformContext::shared();
    MonitorServiceEnvironment environment = MonitorServiceEnvironment::machine(context);
    // The recorder takes its queue and clock from the environment, so it must be made before the
    // environment is moved into create.
    auto history =
        std::make_shared<MonitorHistoryRecorder>(MonitorHistoryRecorderEnvironment::machine(
            *environment.mainQueue, environment.clock, context));
    std::shared_ptr<MonitorService> made = create(std::move(environment), std::move(history));
    // Stored only after create has returned, so shutDownShared never meets a service that is still
    // being wired.
    madeShared = made.get();
    return made;
  }();
  return *instance;
}

void MonitorService::shutDownShared() {
  if (MonitorService* const service = madeShared.load()) {
    service->shutDown();
  }
}

// Pairs each sampler with its ID. topCPU and topRAM publish the same value type, so the ID alone
// tells store which list has arrived.
void MonitorService::wireReceivers() {
  receive(samplers_.cpuLoad, MonitorSamplerID::cpuLoad);
  receive(samplers_.cpuAverage, MonitorSamplerID::cpuAverage);
  receive(samplers_.ram, MonitorSamplerID::ram);
  receive(samplers_.topCPU, MonitorSamplerID::topCPU);
  receive(samplers_.topRAM, MonitorSamplerID::topRAM);
  receive(samplers_.disks, MonitorSamplerID::disks);
  receive(samplers_.diskActivity, MonitorSamplerID::diskActivity);
  receive(samplers_.network, MonitorSamplerID::network);
  receive(samplers_.gpus, MonitorSamplerID::gpus);
  receive(samplers_.sensors, MonitorSamplerID::sensors);
  receive(samplers_.battery, MonitorSamplerID::battery);
}

// Carries a publication from the sampler's queue to the main queue. The posted task holds its own
// copy of the value, as the reference is good only during the callback.
template <typename T>
void MonitorService::receive(const std::shared_ptr<Sampler<T>>& sampler, MonitorSamplerID key) {
  MainQueue* mainQueue = environment_.mainQueue;
  sampler->setPublicationCallback(
      [weak = weak_from_this(), mainQueue, key](const std::optional<T>& value,
                                                std::uint64_t generation, Clock::WallTime date) {
        mainQueue->post([weak, key, value, generation, date] {
          const auto self = weak.lock();
          // Checked again on arrival, because the sampler may have been stopped while the task
          // waited: a value accepted under generation 3 is dropped once stop has moved the sampler
          // to 4.
          if (!self || !self->samplerTable_.at(key)->isPublicationCurrent(generation)) {
            return;
          }
          self->store(key, value, date);
        });
      });
}

namespace {

// The sampling time of a list part: the publication's time when a value came, else never.
template <typename T>
Clock::WallTime sampledAt(const std::optional<T>& value, Clock::WallTime date) {
  return value ? date : distantPast;
}

}  // namespace

// Writes one publication into the staged snapshot; the value type picks the branch at compile
// time. An absent value is written too: a single reading becomes empty, and a list is cleared with
// its time set to distantPast, so an old reading does not linger.
template <typename T>
void MonitorService::store(MonitorSamplerID key, const std::optional<T>& value,
                           Clock::WallTime date) {
  MonitorSnapshot& staged = stagedSnapshot_;
  // Taken from the sampler's interval at this moment and stored beside the list, so the two belong
  // together even if the interval changes later.
  [[maybe_unused]] const double limit = limitOf(key);
  bool volumesArrived = false;
  bool gpusArrived = false;
  if constexpr (std::is_same_v<T, CPULoad>) {
    staged.cpu = value;
    if (value) {
      staged.appendToCPUSeries(*value);
    }
  } else if constexpr (std::is_same_v<T, CPUAverageLoad>) {
    staged.averageLoad = value;
  } else if constexpr (std::is_same_v<T, RAMUsage>) {
    staged.ram = value;
    if (value) {
      staged.appendToRAMSeries(*value);
    }
  } else if constexpr (std::is_same_v<T, std::vector<TopProcess>>) {
    const bool cpu = key == MonitorSamplerID::topCPU;
    (cpu ? staged.topCPU : staged.topRAM) = value.value_or(std::vector<TopProcess>{});
    (cpu ? staged.topCPUSampledAt : staged.topRAMSampledAt) = sampledAt(value, date);
    (cpu ? staged.topCPUFreshnessLimit : staged.topRAMFreshnessLimit) = limit;
  } else if constexpr (std::is_same_v<T, DiskActivity>) {
    staged.diskActivity = value;
  } else if constexpr (std::is_same_v<T, std::vector<DiskVolume>>) {
    staged.disks = value.value_or(std::vector<DiskVolume>{});
    staged.disksSampledAt = sampledAt(value, date);
    staged.disksFreshnessLimit = limit;
    volumesArrived = true;
  } else if constexpr (std::is_same_v<T, NetworkOverview>) {
    staged.networkOverview = value.value_or(NetworkOverview::empty());
    staged.network = value ? value->interfaces : std::vector<NetworkInterfaceUsage>{};
    // The overview carries its own sampling time, which is used here in place of the publication's
    // date.
    staged.networkSampledAt = value ? value->sampledAt : distantPast;
  } else if constexpr (std::is_same_v<T, std::vector<GPUInfo>>) {
    staged.gpus = value.value_or(std::vector<GPUInfo>{});
    staged.gpusSampledAt = sampledAt(value, date);
    staged.gpusFreshnessLimit = limit;
    // Unlike the processor and memory series, this one is also called for an absent value, with an
    // empty list.
    staged.appendToGPUSeries(staged.gpus);
    gpusArrived = true;
  } else if constexpr (std::is_same_v<T, std::vector<SensorReading>>) {
    staged.sensors = value.value_or(std::vector<SensorReading>{});
    // Sensors count as available when no function was supplied to ask.
    staged.sensorsAvailable = !samplers_.sensorsAvailable || samplers_.sensorsAvailable();
    staged.sensorsSampledAt = sampledAt(value, date);
    staged.sensorsFreshnessLimit = limit;
  } else if constexpr (std::is_same_v<T, BatteryInfo>) {
    staged.battery = value;
  }
  scheduleSnapshotCommit();
  // These checks may refresh the host after the commit was scheduled. The commit is a later task
  // on the same queue, so it still picks up the new host, and the second schedule call finds one
  // pending.
  if (volumesArrived) {
    checkIdentity(diskIdentity_, diskIdentity(stagedSnapshot_.disks));
  }
  if (gpusArrived) {
    checkIdentity(gpuIdentity_, gpuIdentity(stagedSnapshot_.gpus));
  }
}

double MonitorService::limitOf(MonitorSamplerID key) const {
  return freshnessLimit(samplerTable_.at(key)->interval());
}

// Reads the host anew only when the identity text differs from the last one seen. The new text is
// stored, so the next equal list returns at the first test.
void MonitorService::checkIdentity(std::string& stored, std::string current) {
  if (current == stored) {
    return;
  }
  stored = std::move(current);
  refreshHost();
  scheduleSnapshotCommit();
}

// Changes the staged snapshot only, so a caller outside a commit must schedule one. Noting the
// time here means that a refresh for a changed disk also puts off the periodic one in
// commitStagedSnapshot.
void MonitorService::refreshHost() {
  lastHostRefresh_ = environment_.clock->now();
  stagedSnapshot_.host = environment_.readHost(stagedSnapshot_.disks, stagedSnapshot_.gpus);
}

// Like the other demand setters, this passes on real changes only, since applyDemand may stop,
// re-time or realign samplers.
void MonitorService::setMainWindowVisible(bool visible) {
  if (demand_.mainWindowVisible != visible) {
    demand_.mainWindowVisible = visible;
    applyDemand();
  }
}

void MonitorService::setMonitorPageVisible(bool visible) {
  if (demand_.monitorPageVisible != visible) {
    demand_.monitorPageVisible = visible;
    applyDemand();
  }
}

void MonitorService::setMenuBarPanelVisible(bool visible) {
  if (demand_.menuBarPanelVisible != visible) {
    demand_.menuBarPanelVisible = visible;
    applyDemand();
  }
}

void MonitorService::setMenuBarMetrics(bool cpu, bool ram) {
  if (demand_.menuBarCPU != cpu || demand_.menuBarRAM != ram) {
    // Both flags are set before the single applyDemand call, so no sampler is started or stopped
    // for a half-changed demand.
    demand_.menuBarCPU = cpu;
    demand_.menuBarRAM = ram;
    applyDemand();
  }
}

void MonitorService::setRefreshInterval(int seconds) {
  // Clamped before the comparison, so asking for 0 while the interval is 1 changes nothing.
  const int interval = seconds < 2 ? 1 : seconds;
  if (interval == refreshInterval_) {
    return;
  }
  refreshInterval_ = interval;
  refreshIntervalChanged.emit(refreshInterval_);
  applyDemand();
}

UUID MonitorService::beginDiagnosticSampling() {
  const UUID token;
  diagnosticTokens_.insert(token);
  // The count is always the size of the token set, not a counter of its own: two begun and one
  // ended leave 1.
  demand_.diagnosticDemandCount = static_cast<std::int64_t>(diagnosticTokens_.size());
  applyDemand();
  return token;
}

void MonitorService::endDiagnosticSampling(const UUID& token) {
  // An unknown or already ended token erases nothing, so ending twice cannot cancel another
  // caller's claim.
  if (diagnosticTokens_.erase(token) == 0) {
    return;
  }
  demand_.diagnosticDemandCount = static_cast<std::int64_t>(diagnosticTokens_.size());
  applyDemand();
}

void MonitorService::applyPublicIPLookupPreference(bool enabled) {
  if (samplers_.applyPublicIPLookupPreference) {
    samplers_.applyPublicIPLookupPreference(enabled);
  }
}

void MonitorService::clearIPHistory() {
  if (samplers_.clearIPHistory) {
    samplers_.clearIPHistory();
  }
}

// Starts whatever the demand recorded so far calls for, which may be nothing.
void MonitorService::start() {
  applyDemand();
}

// Withdraws the monitor page's demand alone; samplers that other demand calls for keep running.
// shutDown is what stops them all.
void MonitorService::stop() {
  setMonitorPageVisible(false);
}

void MonitorService::shutDown() {
  // Set first, so that a later change of demand returns early from applyDemand and cannot restart
  // a sampler.
  isShutDown_ = true;
  for (const auto& [key, sampler] : samplerTable_) {
    sampler->stop();
  }
  activeSamplers_.clear();
  // Waiting is a second pass: by now every sampler has been told to stop, so their last reads wind
  // down side by side instead of one after another. waitUntilIdle is not part of Sampling, hence
  // the cast.
  for (const auto& [key, sampler] : samplerTable_) {
    if (const auto core = std::dynamic_pointer_cast<SamplerCore>(sampler)) {
      core->waitUntilIdle();
    }
  }
}

// Moves from the active set to the one the demand calls for. The order matters: dropped samplers
// stop, the rest get their intervals and a common grid, the starting ones have their old values
// cleared and then start, and changes of mode and running state are announced last.
void MonitorService::applyDemand() {
  if (isShutDown_) {
    return;
  }
  const MonitorSamplerSet next = MonitorDemandPolicy::activeSamplers(demand_);
  for (const MonitorSamplerID key : activeSamplers_) {
    if (!next.contains(key)) {
      samplerTable_.at(key)->stop();
    }
  }
  MonitorSamplerSet starting;
  MonitorSamplerSet kept;
  for (const MonitorSamplerID key : next) {
    Sampling& sampler = *samplerTable_.at(key);
    const int interval = MonitorDemandPolicy::samplingInterval(key, demand_, refreshInterval_);
    // Suppose A and B run every 2 seconds, and new demand adds C and moves B to 5 seconds. C goes
    // into starting, A into kept, and B into neither, because setInterval below gives it a new
    // grid anyway.
    if (!activeSamplers_.contains(key)) {
      starting.insert(key);
    } else if (interval == sampler.interval()) {
      kept.insert(key);
    }
    // Starting samplers are included, so their period is right before start; an unchanged period
    // makes this call do nothing.
    sampler.setInterval(interval);
  }
  // Samplers on one grid publish in one commit, so a shown page draws one frame per tick.
  if (kept.size() < next.size()) {
    for (const MonitorSamplerID key : kept) {
      samplerTable_.at(key)->realign();
    }
  }
  if (!starting.empty()) {
    // Clears what an earlier run left behind, so until the first new publication the snapshot
    // shows these parts as empty rather than as old readings.
    prepareForSamplingRestart(stagedSnapshot_, starting);
    scheduleSnapshotCommit();
  }
  for (const MonitorSamplerID key : starting) {
    samplerTable_.at(key)->start();
  }
  // Updated before the signals go out, so a listener that changes the demand is compared against
  // the new set.
  activeSamplers_ = next;
  const MonitorSamplingMode mode = MonitorDemandPolicy::samplingMode(demand_);
  if (!(mode == samplingMode_)) {
    samplingMode_ = mode;
    samplingModeChanged.emit(samplingMode_);
  }
  const bool running = !next.empty();
  if (running != isRunning_) {
    isRunning_ = running;
    isRunningChanged.emit(isRunning_);
  }
}

// Gathers changes: the first call arms a delayed commit, and later calls ride along until it runs.
// Five samplers publishing within commitDelay cause one snapshotChanged.
void MonitorService::scheduleSnapshotCommit() {
  if (commitPending_) {
    return;
  }
  commitPending_ = true;
  environment_.mainQueue->postAfter(commitDelay, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) {
      self->commitStagedSnapshot();
    }
  });
}

void MonitorService::commitStagedSnapshot() {
  // Cleared first, so a change made by a snapshotChanged listener can schedule the next commit.
  commitPending_ = false;
  const auto sinceRefresh = environment_.clock->now() - lastHostRefresh_;
  // The periodic host refresh has no timer of its own; it rides on commits, and so does not happen
  // while nothing is being committed.
  if (sinceRefresh >= hostRefreshSpacing) {
    refreshHost();
  }
  // The comparison comes before updatedAt is stamped; stamping first would make the snapshots
  // differ every time and announce commits that changed nothing.
  if (stagedSnapshot_ == snapshot_) {
    return;
  }
  stagedSnapshot_.updatedAt = environment_.clock->now();
  snapshot_ = stagedSnapshot_;
  snapshotChanged.emit(snapshot_);
}

namespace {

// The entries of `items`, each written by `entryOf`, joined with ";".
template <typename Item, typename EntryOf>
std::string joinedIdentity(const std::vector<Item>& items, EntryOf entryOf) {
  std::string identity;
  for (const Item& item : items) {
    if (!identity.empty()) {
      identity += ';';
    }
    identity += entryOf(item);
  }
  return identity;
}

}  // namespace

// Names the volumes by device, path and total size: "sda1" at "/" with 512000000000 bytes gives
// "sda1|/|512000000000". Only a change in these, or in the order of the list, makes checkIdentity
// refresh the host.
std::string MonitorService::diskIdentity(const std::vector<DiskVolume>& volumes) {
  return joinedIdentity(volumes, [](const DiskVolume& volume) {
    // Totals come from byte counts; anything else is written as 0 rather than overflowing.
    const double total = volume.total;
    // The bounds lie just inside the signed 64-bit range (about 9.22e18), beyond which the cast is
    // undefined. NaN and infinity fail isfinite.
    const bool representable = std::isfinite(total) && total > -9.2e18 && total < 9.2e18;
    const auto whole = representable ? static_cast<std::int64_t>(std::trunc(total)) : 0;
    return volume.bsdName + "|" + volume.path + "|" + std::to_string(whole);
  });
}

std::string MonitorService::gpuIdentity(const std::vector<GPUInfo>& gpus) {
  return joinedIdentity(gpus, [](const GPUInfo& gpu) {
    // A missing vendor is written as empty text and a missing core count as 0, as in "|Model X|0".
    return gpu.vendor.value_or("") + "|" + gpu.model + "|" + std::to_string(gpu.cores.value_or(0));
  });
}

// Empties the parts that the given samplers feed and leaves all others as they are. Lists also get
// distantPast as their time, so they read as never sampled; their freshness limits stay until the
// next store overwrites them.
void prepareForSamplingRestart(MonitorSnapshot& snapshot, const MonitorSamplerSet& keys) {
  for (const MonitorSamplerID key : keys) {
    // There is no default case, so a compiler can warn when a new sampler ID is not handled here.
    switch (key) {
      case MonitorSamplerID::cpuLoad:
        snapshot.cpu.reset();
        // The series goes with the value, so points from before the gap do not run on into the new
        // ones.
        snapshot.dashCPUSeries.clear();
        break;
      case MonitorSamplerID::cpuAverage:
        snapshot.averageLoad.reset();
        break;
      case MonitorSamplerID::ram:
        snapshot.ram.reset();
        snapshot.dashRAMSeries.clear();
        break;
      case MonitorSamplerID::topCPU:
        snapshot.topCPU.clear();
        snapshot.topCPUSampledAt = distantPast;
        break;
      case MonitorSamplerID::topRAM:
        snapshot.topRAM.clear();
        snapshot.topRAMSampledAt = distantPast;
        break;
      case MonitorSamplerID::diskActivity:
        snapshot.diskActivity.reset();
        break;
      case MonitorSamplerID::disks:
        snapshot.disks.clear();
        snapshot.disksSampledAt = distantPast;
        break;
      case MonitorSamplerID::gpus:
        snapshot.gpus.clear();
        snapshot.gpusSampledAt = distantPast;
        snapshot.dashGPUSeries.clear();
        break;
      case MonitorSamplerID::sensors:
        snapshot.sensors.clear();
        snapshot.sensorsSampledAt = distantPast;
        break;
      case MonitorSamplerID::battery:
        snapshot.battery.reset();
        break;
      case MonitorSamplerID::network: {
        snapshot.network.clear();
        // The fields are reset one by one rather than replaced by NetworkOverview::empty(), so
        // anything in the overview not named here keeps its value across a restart.
        NetworkOverview& overview = snapshot.networkOverview;
        overview.interfaces.clear();
        overview.primary.reset();
        overview.history.clear();
        overview.bandwidthUsage = 0;
        overview.sampledAt = distantPast;
        snapshot.networkSampledAt = distantPast;
        break;
      }
    }
  }
}

}  // namespace corvane
