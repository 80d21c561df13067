// Processor load from /proc/stat: the share of time spent in the user, system and idle states
// over the last interval, for the machine and per processor. Every start publishes an absent
// value and records a baseline with its first read; readings follow from the second read on.
#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <string>

#include <MonitorKit/Processor/CPULoad.hpp>
#include <MonitorKit/Processor/CpuTopology.hpp>
#include <MonitorKit/Processor/ProcStat.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

class CPULoadSampler final : public Sampler<CPULoad> {
 public:
  // Create with makeSampler.
  CPULoadSampler(int interval, std::string queueLabel, Callback callback,
                 SamplerEnvironment environment, SystemRoots roots);

  // When set, every logical processor keeps its own entry even where threads of one core would
  // be averaged. Off by default.
  void setShowHyperthreadedCores(bool show) { showHyperthreadedCores_ = show; }
  [[nodiscard]] bool showHyperthreadedCores() const { return showHyperthreadedCores_; }

  // The state fractions between two machine-wide counter sets; nothing when no tick passed.
  // The reading carries the distant past, limit 15 and no per-processor figures.
  [[nodiscard]] static std::optional<CPULoad> deltaLoad(const CpuTimes& current,
                                                        const CpuTimes& previous);

  // Means of consecutive pairs (entries 0 and 1, 2 and 3, …); an odd last entry is dropped.
  [[nodiscard]] static std::vector<double> pairAverages(const std::vector<double>& perProcessor);

 protected:
  void setup() override;
  void samplingDidStart() override;
  void read() override;

 private:
  void updatePerCoreUsage(const ProcStat& stat);

  const SystemRoots roots_;
  std::atomic<bool> showHyperthreadedCores_ = false;

  // Set up once, then read on the queue only.
  int numCPUs_ = 1;
  bool hasHyperthreadingCores_ = false;
  CpuTopology topology_;

  // Queue only.
  std::optional<std::map<int, CpuTimes>> previousProcessors_;
  CpuTimes previousInfo_;
  CPULoad response_;
  bool hasBaseline_ = false;
};

}  // namespace corvane
