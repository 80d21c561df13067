// The application's one monitor: turns the demand signals (which views are on screen, what the menu
// bar shows, open health scans, the history recorder's needs) into starting, re-timing and
// stopping the eleven samplers, collects every current publication into a staged snapshot, and
// publishes that snapshot on the main queue at most once per 50 ms burst, only when it changed.
// It also keeps the host summary current and owns the history recorder.
//
// Main thread only: every operation, the demand step, the snapshot writes and the commits run
// there; sampler publications hop to the main queue and are dropped when their sampler was
// stopped or restarted meanwhile. A stopped sampler that is needed again starts afresh (new
// timer, immediate read, reset baselines) and its part of the staged snapshot is reset first.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <MonitorKit/Hardware/HostSummary.hpp>
#include <MonitorKit/Sampling/MonitorDemandPolicy.hpp>
#include <MonitorKit/Service/MonitorServiceSamplers.hpp>
#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane {

class MonitorHistoryRecorder;

// What the service needs from its surroundings; tests pass a manual main queue on virtual time,
// their own samplers and a host reader.
struct MonitorServiceEnvironment {
  using HostReader =
      std::function<HostSummary(const std::vector<DiskVolume>&, const std::vector<GPUInfo>&)>;
  // Receives the service's hardware-identity callback (called from any thread); may be empty.
  using IdentityHook = std::function<void(std::function<void()>)>;

  MainQueue* mainQueue = nullptr;
  std::shared_ptr<const Clock> clock;
  std::function<MonitorServiceSamplers()> makeSamplers;
  HostReader readHost;
  IdentityHook setOnIdentityUpdated;

  // The shared main queue, the system clock, the machine's samplers (see
  // MonitorServiceSamplers::machine), HostSummary::read of the machine and the shared hardware
  // identity.
  [[nodiscard]] static MonitorServiceEnvironment machine(const PlatformContext& context);
};

class MonitorService : public std::enable_shared_from_this<MonitorService> {
 public:
  static constexpr Clock::Duration commitDelay = std::chrono::milliseconds(50);
  static constexpr Clock::Duration hostRefreshSpacing = std::chrono::seconds(30);

  // Builds the service and its samplers (all idle), wires the publication receivers and the
  // identity callback and attaches `history` (throws std::invalid_argument when it is null). No
  // sampler runs until the first demand step.
  [[nodiscard]] static std::shared_ptr<MonitorService> create(
      MonitorServiceEnvironment environment, std::shared_ptr<MonitorHistoryRecorder> history);
  // The application's service, created on first use on the machine's environment and context,
  // with a recorder on the machine's history environment.
  [[nodiscard]] static MonitorService& shared();

  MonitorService(const MonitorService&) = delete;
  MonitorService& operator=(const MonitorService&) = delete;
  ~MonitorService();

  // Published values and their change signals (emitted on the main thread, after the change).
  [[nodiscard]] const MonitorSnapshot& snapshot() const { return snapshot_; }
  [[nodiscard]] bool isRunning() const { return isRunning_; }
  [[nodiscard]] int refreshInterval() const { return refreshInterval_; }
  [[nodiscard]] MonitorSamplingMode samplingMode() const { return samplingMode_; }
  Signal<const MonitorSnapshot&> snapshotChanged;
  Signal<bool> isRunningChanged;
  Signal<int> refreshIntervalChanged;
  Signal<MonitorSamplingMode> samplingModeChanged;

  [[nodiscard]] MonitorHistoryRecorder& history() const { return *history_; }
  [[nodiscard]] const MonitorDemandState& demand() const { return demand_; }
  // The samplers started by the last demand step.
  [[nodiscard]] const MonitorSamplerSet& activeSamplers() const { return activeSamplers_; }

  // Each sets its demand fields and runs the demand step only when something changed.
  void setMainWindowVisible(bool visible);
  void setMonitorPageVisible(bool visible);
  void setMenuBarPanelVisible(bool visible);
  void setMenuBarMetrics(bool cpu, bool ram);
  // Below 2 means 1; an unchanged value does nothing.
  void setRefreshInterval(int seconds);

  // A health scan's hold on the diagnostic samplers; ending an unknown token does nothing.
  UUID beginDiagnosticSampling();
  void endDiagnosticSampling(const UUID& token);

  // Forwarded to the network sampler.
  void applyPublicIPLookupPreference(bool enabled);
  void clearIPHistory();

  // Runs the demand step with the current demand.
  void start();
  // Hides the monitor page when it is marked visible; otherwise nothing.
  void stop();
  // At the process's end: stops every sampler for good and waits for reads in flight, so none
  // runs on while the process's static objects are destroyed. Later demand changes start none.
  void shutDown();
  // shutDown() of the shared service, when one was made; nothing otherwise.
  static void shutDownShared();

  // The volume and GPU fingerprints that trigger a host refresh when they change.
  [[nodiscard]] static std::string diskIdentity(const std::vector<DiskVolume>& volumes);
  [[nodiscard]] static std::string gpuIdentity(const std::vector<GPUInfo>& gpus);

 private:
  friend class MonitorHistoryRecorder;
  struct Token {};

 public:
  MonitorService(Token, MonitorServiceEnvironment environment,
                 std::shared_ptr<MonitorHistoryRecorder> history);

 private:
  void wireReceivers();
  template <typename T>
  void receive(const std::shared_ptr<Sampler<T>>& sampler, MonitorSamplerID key);
  template <typename T>
  void store(MonitorSamplerID key, const std::optional<T>& value, Clock::WallTime date);

  // The demand step; the history recorder runs it after writing its demand fields.
  void applyDemand();
  void scheduleSnapshotCommit();
  void commitStagedSnapshot();
  void refreshHost();
  void checkIdentity(std::string& stored, std::string current);
  [[nodiscard]] double limitOf(MonitorSamplerID key) const;

  MonitorServiceEnvironment environment_;
  MonitorSnapshot snapshot_;
  bool isRunning_ = false;
  bool isShutDown_ = false;
  int refreshInterval_ = 1;
  MonitorSamplingMode samplingMode_ = MonitorSamplingMode::of(MonitorSamplingMode::Kind::stopped);
  MonitorServiceSamplers samplers_;
  std::shared_ptr<MonitorHistoryRecorder> history_;
  std::map<MonitorSamplerID, std::shared_ptr<Sampling>> samplerTable_;
  MonitorSamplerSet activeSamplers_;
  MonitorDemandState demand_;
  std::set<UUID> diagnosticTokens_;
  Clock::WallTime lastHostRefresh_ = distantPast;
  std::string diskIdentity_;
  std::string gpuIdentity_;
  MonitorSnapshot stagedSnapshot_;
  bool commitPending_ = false;
};

// Returns the parts of `keys`' samplers in `snapshot` to their empty values, so no reading taken
// before a restart remains; freshness limits, the host and the network's connection details,
// public address and its history stay.
void prepareForSamplingRestart(MonitorSnapshot& snapshot, const MonitorSamplerSet& keys);

}  // namespace corvane
