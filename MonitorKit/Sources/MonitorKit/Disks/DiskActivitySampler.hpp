// Disk activity: read and write rates per physical whole disk (from /proc/diskstats) and per
// process (read_bytes and write_bytes of /proc/<pid>/io), as rates since the previous read. Every
// start forgets both baselines, so the first reading of a run lists no processes and no device
// rates. Processes whose identity or counters cannot be read (kernel threads, and other users'
// processes unless this one runs as root) are counted as unavailable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <MonitorKit/Disks/DiskActivity.hpp>
#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Sampling/CounterRateTracker.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>

namespace corvane {

class DiskActivitySampler final : public Sampler<DiskActivity> {
 public:
  // Most process rows in a reading.
  static constexpr std::size_t processLimit = 8;

  // Create with makeSampler. /proc/diskstats and /sys/block are read under the inspector's roots.
  DiskActivitySampler(int interval, std::string queueLabel, Callback callback,
                      SamplerEnvironment environment,
                      std::shared_ptr<const ProcessInspector> inspector);

 protected:
  void samplingDidStart() override;
  void read() override;

 private:
  [[nodiscard]] std::vector<DeviceDiskActivity> readDevices(double time);

  const std::shared_ptr<const ProcessInspector> inspector_;
  // Queue only.
  CounterRateTracker<std::string> processes_;
  CounterRateTracker<std::uint64_t> devices_;
};

}  // namespace corvane
