// Builders for snapshot tests: reading records with the fields a test cares about, and a
// snapshot whose every part is present and plausible.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include <MonitorKit/Service/MonitorSnapshot.hpp>

namespace corvane::testing {

// Sets only the total and the time; the other fields keep their defaults. Without a time the load
// is dated `distantPast`, so a test that needs a recent one must pass it.
inline CPULoad processorLoad(double totalUsage, Clock::WallTime sampledAt = distantPast) {
  CPULoad load;
  load.sampledAt = sampledAt;
  load.totalUsage = totalUsage;
  return load;
}

inline GPUInfo graphics(std::string model, std::optional<double> utilization = std::nullopt) {
  GPUInfo gpu;
  gpu.model = std::move(model);
  gpu.utilization = utilization;
  return gpu;
}

inline DiskVolume volume(std::string path, DiskVolumeKind kind, double total, double free) {
  DiskVolume built;
  // Copied before the next line moves `path` away; in the other order the name could end up empty.
  built.name = path;
  built.path = std::move(path);
  built.kind = kind;
  built.total = total;
  built.free = free;
  return built;
}

// Every part present and plausible, sampled at `sampled` (disk activity included, which the
// snapshot's predicates do not judge).
inline MonitorSnapshot freshSnapshot(Clock::WallTime sampled) {
  // Starts from the empty snapshot, so a part not set below keeps its empty value.
  MonitorSnapshot snapshot = MonitorSnapshot::empty(sampled);
  snapshot.cpu = processorLoad(0.4, sampled);
  RAMUsage ram;
  ram.sampledAt = sampled;
  // The amounts add up: 6e9 used and 10e9 free make 16e9, and the swap's two halves of 1e9 make
  // 2e9. Keep this when changing one of them.
  ram.total = 16e9;
  ram.used = 6e9;
  ram.free = 10e9;
  ram.swap.isAvailable = true;
  ram.swap.total = 2e9;
  ram.swap.used = ram.swap.free = 1e9;
  ram.pressure = MemoryPressureInfo::forLevel(1);
  snapshot.ram = ram;
  // The last number is a processor figure here but an amount of memory in the `topRAM` entry,
  // though both use the same type.
  snapshot.topCPU = {TopProcess(10, "build", 180)};
  snapshot.topRAM = {TopProcess(11, "browser", 2e9)};
  snapshot.topCPUSampledAt = snapshot.topRAMSampledAt = sampled;
  // 100e9 free of 500e9 leaves the volume 80% full.
  snapshot.disks = {volume("/", DiskVolumeKind::system, 500e9, 100e9)};
  snapshot.disksSampledAt = sampled;
  NetworkInterfaceUsage primary;
  primary.interface = "eth0";
  primary.bytesInPerSec = 1000;
  primary.bytesOutPerSec = 10;
  primary.isPrimary = true;
  snapshot.networkOverview.primary = primary;
  // The same record serves as the primary and as the sole interface, and the list is copied to
  // `snapshot.network` below, so the three agree. Later changes to `primary` would not reach the
  // copies.
  snapshot.networkOverview.interfaces = {primary};
  snapshot.networkOverview.sampledAt = sampled;
  snapshot.network = snapshot.networkOverview.interfaces;
  snapshot.networkSampledAt = sampled;
  snapshot.gpus = {graphics("Radeon", 0.3)};
  snapshot.gpusSampledAt = sampled;
  snapshot.sensors = {SensorReading{"TC0P", "CPU", 50, "°C", "CPU"}};
  snapshot.sensorsSampledAt = sampled;
  BatteryInfo battery;
  battery.isPresent = true;
  battery.charge = 0.5;
  battery.sampledAt = sampled;
  snapshot.battery = battery;
  DiskActivity activity;
  activity.sampledAt = sampled;
  // The device's second rate, 200, equals that of the single process below, so that process
  // accounts for all of it.
  activity.devices = {DeviceDiskActivity{2049, "sda", IORate{100, 200}}};
  ProcessDiskActivity writer;
  writer.identity.pid = 77;
  writer.rate = IORate{0, 200};
  activity.processes = {writer};
  snapshot.diskActivity = activity;
  return snapshot;
}

}  // namespace corvane::testing
