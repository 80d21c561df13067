// A monitor snapshot for the live readings strip's tests, C++ and QML alike: every reading present
// and taken at `liveReadingsSampleTime`, each fresh for three seconds (volumes for 15): 37.4 %
// processor load, 8 of 16 GiB of memory in use, a removable disk listed before the root volume
// (120 GB free), and an interface downloading 2048 bytes a second.
#pragma once

#include <chrono>
#include <string>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane::testing {

inline constexpr double gibibyte = 1024.0 * 1024.0 * 1024.0;
inline const Clock::WallTime liveReadingsSampleTime{std::chrono::seconds(1'700'000'000)};

inline DiskVolume sampleVolume(std::string path, DiskVolumeKind kind, double free) {
  DiskVolume made;
  made.name = path;
  made.path = std::move(path);
  made.kind = kind;
  made.total = 500e9;
  made.free = free;
  return made;
}

inline MonitorSnapshot liveReadingsSample() {
  const Clock::WallTime sampled = liveReadingsSampleTime;
  MonitorSnapshot snapshot = MonitorSnapshot::empty(sampled);
  CPULoad cpu;
  cpu.sampledAt = sampled;
  cpu.freshnessLimit = 3;
  cpu.totalUsage = 0.374;
  snapshot.cpu = cpu;
  RAMUsage ram;
  ram.sampledAt = sampled;
  ram.freshnessLimit = 3;
  ram.total = 16 * gibibyte;
  ram.used = 8 * gibibyte;
  ram.free = 8 * gibibyte;
  snapshot.ram = ram;
  snapshot.disks = {sampleVolume("/media/usb", DiskVolumeKind::external, 1e9),
                    sampleVolume("/", DiskVolumeKind::internalVol, 120e9)};
  snapshot.disksSampledAt = sampled;
  snapshot.disksFreshnessLimit = 15;
  NetworkInterfaceUsage wired;
  wired.interface = "eth0";
  wired.displayName = "Ethernet (eth0)";
  wired.bytesInPerSec = 2048;
  wired.bytesOutPerSec = 512;
  wired.isPrimary = true;
  snapshot.networkOverview.interfaces = {wired};
  snapshot.networkOverview.primary = wired;
  snapshot.networkOverview.sampledAt = sampled;
  snapshot.networkOverview.freshnessLimit = 3;
  snapshot.network = snapshot.networkOverview.interfaces;
  snapshot.networkSampledAt = sampled;
  return snapshot;
}

}  // namespace corvane::testing
