// The machine's eleven samplers and the keyed view of them.

#include <string>
#include <utility>

#include <MonitorKit/Disks/DiskActivitySampler.hpp>
#include <MonitorKit/Disks/DiskCapacitySampler.hpp>
#include <MonitorKit/Hardware/BatteryUsageSampler.hpp>
#include <MonitorKit/Hardware/GPUInfoSampler.hpp>
#include <MonitorKit/Hardware/SensorsSampler.hpp>
#include <MonitorKit/Memory/RAMUsageSampler.hpp>
#include <MonitorKit/Network/NetworkUsageSampler.hpp>
#include <MonitorKit/Processes/CPUProcessSampler.hpp>
#include <MonitorKit/Processes/RAMProcessSampler.hpp>
#include <MonitorKit/Processor/CPUAverageLoadSampler.hpp>
#include <MonitorKit/Processor/CPULoadSampler.hpp>
#include <MonitorKit/Service/MonitorSamplerSources.hpp>
#include <MonitorKit/Service/MonitorServiceSamplers.hpp>

namespace corvane {

// Upcasts the typed member, so the caller shares ownership of the same sampler the publications
// come from. A member that was left empty comes back as null.
std::shared_ptr<Sampling> MonitorServiceSamplers::sampling(MonitorSamplerID key) const {
  switch (key) {
    case MonitorSamplerID::cpuLoad:
      return cpuLoad;
    case MonitorSamplerID::cpuAverage:
      return cpuAverage;
    case MonitorSamplerID::ram:
      return ram;
    case MonitorSamplerID::topCPU:
      return topCPU;
    case MonitorSamplerID::topRAM:
      return topRAM;
    case MonitorSamplerID::disks:
      return disks;
    case MonitorSamplerID::diskActivity:
      return diskActivity;
    case MonitorSamplerID::network:
      return network;
    case MonitorSamplerID::gpus:
      return gpus;
    case MonitorSamplerID::sensors:
      return sensors;
    case MonitorSamplerID::battery:
      return battery;
  }
  // Reached only when `key` holds none of the listed values. Without a default label, a compiler
  // with switch warnings on can point out an enumerator that has no case here.
  return nullptr;
}

MonitorServiceSamplers MonitorServiceSamplers::machine(const SamplerEnvironment& environment,
                                                       const PlatformContext& context) {
  return over(environment, MonitorSamplerSources::machine(context));
}

MonitorServiceSamplers MonitorServiceSamplers::over(const SamplerEnvironment& environment,
                                                    MonitorSamplerSources sources) {
  const std::string label(SamplerEnvironment::samplerQueueLabel);
  // Both references point into the by-value `sources`, so they last only for this call. The moves
  // below take other members, which leaves these two intact for each later sampler.
  const SystemRoots& roots = sources.roots;
  const auto& processes = sources.processes;
  MonitorServiceSamplers samplers;
  // The number is the creation interval, and nullptr is the callback, left empty because the
  // service attaches its receivers afterwards.
  samplers.cpuLoad = makeSampler<CPULoadSampler>(1, label, nullptr, environment, roots);
  samplers.cpuAverage = makeSampler<CPUAverageLoadSampler>(2, label, nullptr, environment, roots);
  samplers.ram = makeSampler<RAMUsageSampler>(1, label, nullptr, environment, roots);
  // The process samplers take the row limit first and no label, so 4 here and 10 below are their
  // intervals.
  samplers.topCPU =
      makeSampler<CPUProcessSampler>(topProcessLimit, 4, nullptr, environment, processes);
  samplers.topRAM =
      makeSampler<RAMProcessSampler>(topProcessLimit, 10, nullptr, environment, processes);
  samplers.disks =
      makeSampler<DiskCapacitySampler>(5, label, nullptr, environment, std::move(sources.volumes));
  // Gets the same process source as the two top-process samplers, which is why that source is
  // passed on and not moved.
  samplers.diskActivity =
      makeSampler<DiskActivitySampler>(5, label, nullptr, environment, processes);
  // The local keeps the concrete type for the closures below, since the struct's member exposes
  // only the `Sampler<NetworkOverview>` base.
  auto network =
      makeSampler<NetworkUsageSampler>(1, label, nullptr, environment, std::move(sources.network));
  samplers.network = network;
  samplers.gpus = makeSampler<GPUInfoSampler>(3, label, nullptr, environment, roots,
                                              std::move(sources.pciDatabasePath));
  auto sensors = makeSampler<SensorsSampler>(5, label, nullptr, environment, roots);
  samplers.sensors = sensors;
  samplers.battery = makeSampler<BatteryUsageSampler>(15, label, nullptr, environment, roots);
  // Each closure holds its own shared pointer, so the sampler lives as long as any copy of the
  // closure. Replacing `sensors` or `network` in the struct later does not redirect these calls;
  // the matching closures must be replaced too.
  samplers.sensorsAvailable = [sensors] { return sensors->isAvailable(); };
  samplers.applyPublicIPLookupPreference = [network](bool enabled) {
    network->applyPublicIPLookupPreference(enabled);
  };
  samplers.clearIPHistory = [network] { network->clearIPHistory(); };
  return samplers;
}

}  // namespace corvane
