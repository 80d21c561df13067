// The processes that used the most processor time between two moments, as percent of one
// processor. The first read of every run has no baseline: it takes two snapshots of the process
// table about 0.12 seconds apart (a cold start); later reads measure over the whole time since
// the previous read, up to 60 seconds, beyond which a read starts cold again. Rows are made only
// for runs present in both snapshots, and each is confirmed by its identity before it is listed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Processes/TopProcessCandidate.hpp>
#include <MonitorKit/Processes/TopProcessSampler.hpp>

namespace corvane {

class CPUProcessSampler final : public TopProcessSampler {
 public:
  static constexpr std::string_view queueLabel = "com.corvane.MonitorKit.CPUProcess";
  static constexpr std::chrono::milliseconds defaultColdStartWait{120};

  // Create with makeSampler. `coldStartWait`: the pause between the two snapshots of a cold
  // start.
  CPUProcessSampler(int limit, int interval, Callback callback, SamplerEnvironment environment,
                    std::shared_ptr<const ProcessInspector> inspector,
                    Clock::Duration coldStartWait = defaultColdStartWait);

  // True while a read waits between the two snapshots of a cold start.
  [[nodiscard]] bool isWaitingForSecondSnapshot() const;

 protected:
  void samplingDidStart() override;
  void read() override;
  // Wakes a read that waits in its cold start, so it ends at once.
  void cancelCurrentRead() override;

 private:
  struct Entry {
    // Processor time in nanoseconds.
    std::uint64_t time = 0;
    std::string fallbackName;
  };
  struct Snapshot {
    // Monotonic nanoseconds when the walk began.
    std::uint64_t ticks = 0;
    std::unordered_map<ProcessRunKey, Entry, ProcessRunKeyHash> byProcess;
  };
  using Waiter = std::binary_semaphore;

  [[nodiscard]] std::optional<Snapshot> captureSnapshot() const;
  // A baseline and a current snapshot; nothing when the read must stop or publish nothing more.
  [[nodiscard]] std::optional<std::pair<Snapshot, Snapshot>> measuredPair(Snapshot first);
  void clearColdStartWaiter(const std::shared_ptr<Waiter>& waiter);
  [[nodiscard]] static std::vector<TopProcessCandidate> candidates(const Snapshot& baseline,
                                                                   const Snapshot& current);

  const Clock::Duration coldStartWait_;

  mutable std::mutex cancelLock_;
  std::shared_ptr<Waiter> coldStartWaiter_;  // guarded by cancelLock_

  // Queue only.
  std::optional<Snapshot> previousSnapshot_;
};

}  // namespace corvane
