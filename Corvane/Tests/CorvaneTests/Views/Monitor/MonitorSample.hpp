// A monitor snapshot for the monitor page's tests, C++ and QML alike: every reading taken at
// `monitorSampleTime` and fresh for 15 seconds; 42 % processor load, 16 GiB of memory with 4 GiB
// free and normal pressure, a 1 TB system volume with 400 GB free, one GPU at 12 %, ten busy
// processes, host facts, a confirmed public address with a change in its history (fixed ids) and
// short chart series. `monitorPanesSample` adds what the resource tabs show beyond it.
#pragma once

#include <chrono>
#include <string>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UUID.hpp>

namespace corvane::testing {

inline const Clock::WallTime monitorSampleTime{std::chrono::seconds(1'700'000'000)};
// The id of the sample's address change, the newest entry of its history.
inline const UUID sampleChangeID = *UUID::fromString("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

inline MonitorSnapshot monitorSample() {
  constexpr double gib = 1024.0 * 1024.0 * 1024.0;
  const Clock::WallTime sampled = monitorSampleTime;
  MonitorSnapshot snapshot = MonitorSnapshot::empty(sampled);
  CPULoad cpu;
  cpu.sampledAt = sampled;
  cpu.totalUsage = 0.42;
  snapshot.cpu = cpu;
  RAMUsage ram;
  ram.sampledAt = sampled;
  ram.total = 16 * gib;
  ram.used = 9 * gib;
  ram.free = 4 * gib;
  ram.swap.isAvailable = true;
  ram.pressure = MemoryPressureInfo::forLevel(1);
  snapshot.ram = ram;
  DiskVolume system;
  system.name = "Root";
  system.path = "/";
  system.kind = DiskVolumeKind::system;
  system.total = 1000e9;
  system.free = 400e9;
  snapshot.disks = {system};
  snapshot.disksSampledAt = sampled;
  snapshot.gpus = {GPUInfo{.vendor = "Intel", .model = "Iris Xe", .utilization = 0.12}};
  snapshot.gpusSampledAt = sampled;
  const char* names[] = {"firefox", "code", "Xorg",    "pipewire", "gnome-shell",
                         "python3", "node", "dockerd", "rustc",    "kworker/0:1"};
  for (int index = 0; index < 10; ++index) {
    snapshot.topCPU.emplace_back(400 + index, names[index], 40.0 - 4 * index);
  }
  snapshot.topRAM = {TopProcess(400, "firefox", 2.5 * gib)};
  snapshot.topCPUSampledAt = sampled;
  snapshot.topRAMSampledAt = sampled;
  snapshot.host.modelName = "ThinkPad X1 Carbon";
  snapshot.host.chip = "Intel Core i7-1165G7";
  snapshot.host.cpuCoreLabel = "8";
  snapshot.host.gpuCoreLabel = "Iris Xe";
  snapshot.host.memoryLabel = "16 GB";
  snapshot.host.storageLabel = "1 TB";
  snapshot.host.macos = "Debian GNU/Linux 12 (bookworm)";
  snapshot.host.uptimeSeconds = 3 * 3600 + 25 * 60;
  NetworkOverview& network = snapshot.networkOverview;
  network.details.publicIP = "203.0.113.7";
  network.publicIPCity = "Lisbon";
  network.publicIPCountry = "Portugal";
  network.publicIPCountryCode = "PT";
  network.publicIPConfirmedSince = sampled - std::chrono::hours(5);
  IPHistoryEntry change;
  change.id = sampleChangeID;
  change.date = sampled - std::chrono::hours(5);
  change.from = "198.51.100.2";
  change.to = "203.0.113.7";
  change.city = "Lisbon";
  change.country = "Portugal";
  change.countryCode = "PT";
  IPHistoryEntry first;
  first.id = *UUID::fromString("5A1D0C2E-9F3B-4E7A-8C61-2B4D6E8F0A13");
  first.date = sampled - std::chrono::hours(30);
  first.to = "198.51.100.2";
  first.note = "first_confirm";
  network.ipHistory = {change, first};
  for (int index = 0; index < 60; ++index) {
    const double wave = (index % 12) / 12.0;
    MonitorSnapshot::pushSeries(snapshot.dashCPUSeries, 0.25 + 0.3 * wave);
    MonitorSnapshot::pushSeries(snapshot.dashRAMSeries, 0.74 + 0.02 * wave);
    MonitorSnapshot::pushSeries(snapshot.dashGPUSeries, 0.1 + 0.15 * (1 - wave));
  }
  return snapshot;
}

// The sample with eight cores, a second GPU, three more volumes (a nearly full removable USB
// disk, a loop-mounted image and a network mount), disk activity of three processes and fans,
// temperatures (one warm, one hot) and a voltage.
inline MonitorSnapshot monitorPanesSample() {
  MonitorSnapshot snapshot = monitorSample();
  snapshot.cpu->systemLoad = 0.14;
  snapshot.cpu->userLoad = 0.28;
  snapshot.cpu->idleLoad = 0.58;
  snapshot.cpu->usagePerCore = {0.81, 0.12, 0.64, 0.05, 0.37, 0.22, 0.93, 0.41};
  snapshot.ram->app = 6.5 * 1024.0 * 1024.0 * 1024.0;
  snapshot.ram->wired = 1.5 * 1024.0 * 1024.0 * 1024.0;
  snapshot.ram->compressed = 0.75 * 1024.0 * 1024.0 * 1024.0;
  snapshot.ram->swap.used = 0.4 * 1024.0 * 1024.0 * 1024.0;
  snapshot.topRAM = {TopProcess(400, "firefox", 2.5e9), TopProcess(401, "code", 1.2e9),
                     TopProcess(404, "gnome-shell", 0.6e9), TopProcess(406, "node", 0.4e9)};
  snapshot.gpus.push_back(
      GPUInfo{.vendor = "NVIDIA", .model = "GeForce RTX 3050 Laptop", .utilization = 0.03});
  const auto mounted = [](const char* name, const char* path, const char* device,
                          DiskVolumeKind kind, double total, double free, const char* transport) {
    DiskVolume made;
    made.name = name;
    made.path = path;
    made.bsdName = device;
    made.kind = kind;
    made.total = total;
    made.free = free;
    made.protocolName = transport;
    return made;
  };
  DiskVolume usb =
      mounted("BACKUP", "/media/me/BACKUP", "sdb1", DiskVolumeKind::external, 128e9, 9e9, "USB");
  usb.removable = true;
  const DiskVolume image = mounted("core22", "/snap/core22/1380", "loop3",
                                   DiskVolumeKind::diskImage, 77e6, 0, "Disk Image");
  const DiskVolume share =
      mounted("nas:/srv/share", "/mnt/share", "", DiskVolumeKind::network, 4e12, 2.6e12, "");
  snapshot.disks.front().bsdName = "nvme0n1p2";
  snapshot.disks.front().protocolName = "NVMe";
  snapshot.disks.insert(snapshot.disks.end(), {usb, image, share});
  DiskActivity activity;
  activity.sampledAt = monitorSampleTime;
  activity.devices = {{.id = 1, .name = "nvme0n1", .rate = IORate{2.4e6, 860e3}}};
  const auto busy = [](std::int32_t pid, const char* owner, double read, double write) {
    ProcessDiskActivity row;
    row.identity.pid = pid;
    row.identity.executable = std::string("/usr/bin/") + owner;
    row.identity.ownerName = owner;
    row.rate = {read, write};
    return row;
  };
  activity.processes = {busy(812, "rsync", 2.1e6, 0), busy(400, "firefox", 210e3, 640e3),
                        busy(655, "tracker-miner-fs-3", 40e3, 12e3)};
  activity.readableProcesses = 214;
  activity.unavailableProcesses = 9;
  snapshot.diskActivity = activity;
  snapshot.sensors = {
      {.key = "fan1", .name = "Fan 1", .value = 2412.6, .unit = "RPM", .group = "Fans"},
      {.key = "k10temp/Tctl", .name = "CPU package", .value = 91.3, .unit = "°C", .group = "CPU"},
      {.key = "amdgpu/edge", .name = "GPU edge", .value = 76.0, .unit = "°C", .group = "GPU"},
      {.key = "nvme/Composite", .name = "SSD", .value = 41.9, .unit = "°C", .group = "System"},
      {.key = "in0", .name = "Battery voltage", .value = 12.4, .unit = "V", .group = "System"}};
  snapshot.sensorsSampledAt = monitorSampleTime;
  return snapshot;
}

}  // namespace corvane::testing
