// The eleven samplers the monitor service drives, typed so that each publication can be written
// into its part of the snapshot, with the few sampler-specific operations the service forwards.
// The machine's set reads the real system; tests build the real set over fixture sources or hand
// the service samplers of their own.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <MonitorKit/Disks/DiskActivity.hpp>
#include <MonitorKit/Disks/DiskVolume.hpp>
#include <MonitorKit/Hardware/BatteryInfo.hpp>
#include <MonitorKit/Hardware/GPUInfo.hpp>
#include <MonitorKit/Hardware/SensorReading.hpp>
#include <MonitorKit/Memory/RAMUsage.hpp>
#include <MonitorKit/Network/NetworkOverview.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>
#include <MonitorKit/Processor/CPULoad.hpp>
#include <MonitorKit/Sampling/MonitorDemandPolicy.hpp>
#include <MonitorKit/Sampling/Sampler.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

struct MonitorSamplerSources;

struct MonitorServiceSamplers {
  // Rows of each top-process list.
  static constexpr int topProcessLimit = 8;

  std::shared_ptr<Sampler<CPULoad>> cpuLoad;
  std::shared_ptr<Sampler<CPUAverageLoad>> cpuAverage;
  std::shared_ptr<Sampler<RAMUsage>> ram;
  std::shared_ptr<Sampler<std::vector<TopProcess>>> topCPU;
  std::shared_ptr<Sampler<std::vector<TopProcess>>> topRAM;
  std::shared_ptr<Sampler<std::vector<DiskVolume>>> disks;
  std::shared_ptr<Sampler<DiskActivity>> diskActivity;
  std::shared_ptr<Sampler<NetworkOverview>> network;
  std::shared_ptr<Sampler<std::vector<GPUInfo>>> gpus;
  std::shared_ptr<Sampler<std::vector<SensorReading>>> sensors;
  std::shared_ptr<Sampler<BatteryInfo>> battery;
  // The sensor sampler's availability, read on the main thread after each of its publications.
  std::function<bool()> sensorsAvailable;
  // The network sampler's public-address operations.
  std::function<void(bool enabled)> applyPublicIPLookupPreference;
  std::function<void()> clearIPHistory;

  // The sampler of `key` through the protocol the demand step drives.
  [[nodiscard]] std::shared_ptr<Sampling> sampling(MonitorSamplerID key) const;

  // The real samplers with their creation intervals and queue labels, each callback empty,
  // reading from `sources`.
  [[nodiscard]] static MonitorServiceSamplers over(const SamplerEnvironment& environment,
                                                   MonitorSamplerSources sources);
  // over(environment, MonitorSamplerSources::machine(context)).
  [[nodiscard]] static MonitorServiceSamplers machine(const SamplerEnvironment& environment,
                                                      const PlatformContext& context);
};

}  // namespace corvane
