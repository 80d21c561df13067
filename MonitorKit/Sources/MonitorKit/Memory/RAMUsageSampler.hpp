// Memory from /proc/meminfo, /proc/vmstat and /proc/pressure/memory: how physical memory is
// used, swap space and the rate of swapping, and the pressure level. The physical memory size is
// read once at setup; every run starts without a swap rate, and its second reading has one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <MonitorKit/Memory/MemoryStatistics.hpp>
#include <MonitorKit/Memory/RAMUsage.hpp>
#include <MonitorKit/Sampling/CounterRateTracker.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

class RAMUsageSampler final : public Sampler<RAMUsage> {
 public:
  // Create with makeSampler. `pageSize` scales swapped pages to bytes (0: the machine's).
  RAMUsageSampler(int interval, std::string queueLabel, Callback callback,
                  SamplerEnvironment environment, SystemRoots roots, std::size_t pageSize = 0);

  // The reading the kernel's figures describe, without swap rate, at the default freshness
  // limit: active and inactive from Active and Inactive; wired from Unevictable, SUnreclaim,
  // KernelStack and PageTables; compressed from Zswap; file-backed pages as cache; used =
  // active + inactive + wired + compressed - cache. Nothing when `totalSize` is not positive or
  // Active, Inactive, Active(file) or Inactive(file) is missing.
  [[nodiscard]] static std::optional<RAMUsage> reading(
      const MemInfo& memory, const VmStat& counters,
      const std::optional<MemoryPressureStall>& stall, double totalSize, Clock::WallTime sampledAt);

 protected:
  void setup() override;
  void samplingDidStart() override;
  void read() override;

 private:
  static constexpr int swapKey = 0;

  const SystemRoots roots_;
  const double pageSize_;
  // Set up once, then read on the queue only.
  double totalSize_ = 0;
  // Queue only.
  CounterRateTracker<int> swapRates_;
};

}  // namespace corvane
