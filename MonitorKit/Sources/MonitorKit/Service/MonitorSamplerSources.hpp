// Where the monitor service's samplers read from: the kernel's files, the processes, the mounted
// volumes, the network's interfaces, preferences and address history, and the PCI name database.
// Only machine() names the real ones; tests point every field at fixtures.
#pragma once

#include <memory>
#include <string>

#include <MonitorKit/Disks/MountedVolumes.hpp>
#include <MonitorKit/Network/NetworkUsageSampler.hpp>
#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

struct MonitorSamplerSources {
  // Processor, memory, GPU, sensor and battery readings.
  SystemRoots roots;
  // Both top-process lists and the disk activity.
  std::shared_ptr<const ProcessInspector> processes;
  VolumeSources volumes;
  NetworkSamplerSources network;
  std::string pciDatabasePath;

  // The real roots, processes and interfaces, the standard preferences and the shared HTTP
  // client; the volumes' home and the public address history come from `context`.
  [[nodiscard]] static MonitorSamplerSources machine(const PlatformContext& context);
};

}  // namespace corvane
