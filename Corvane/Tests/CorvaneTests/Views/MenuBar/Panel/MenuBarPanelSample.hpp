// A monitor snapshot for the menu bar panel's tests, C++ and QML alike: the live readings'
// sample machine with six processes by memory and two by processor, per-core loads, a processor
// temperature and a fan, a GPU, a battery on its own power and host facts, all taken at
// `liveReadingsSampleTime`.
#pragma once

#include <cstdint>
#include <string>

#include "Tests/CorvaneTests/Views/LiveReadings/LiveReadingsSample.hpp"

namespace corvane::testing {

inline TopProcess panelProcess(std::int32_t pid, std::string name, double usage) {
  TopProcess row;
  row.pid = pid;
  row.name = std::move(name);
  row.usage = usage;
  return row;
}

inline MonitorSnapshot menuBarPanelSample() {
  MonitorSnapshot snapshot = liveReadingsSample();
  const Clock::WallTime at = liveReadingsSampleTime;
  snapshot.cpu->usagePerCore = {0.2, 0.65, 0.4, 0.9, 0.1, 0.3, 0.55, 0.7};
  snapshot.averageLoad = CPUAverageLoad{};
  snapshot.averageLoad->load1 = 2.4;
  snapshot.dashRAMSeries = {0.4, 0.42, 0.45, 0.5, 0.48, 0.5, 0.52, 0.5};
  snapshot.topRAM = {
      panelProcess(812, "Firefox", 1.6e9),    panelProcess(940, "code", 9.1e8),
      panelProcess(77, "gnome-shell", 4.2e8), panelProcess(1201, "corvane", 2.1e8),
      panelProcess(1300, "pipewire", 6.0e7),  panelProcess(1400, "hidden sixth", 1e6)};
  snapshot.topRAMSampledAt = at;
  snapshot.topCPU = {panelProcess(940, "code", 48.5), panelProcess(812, "Firefox", 12.34)};
  snapshot.topCPUSampledAt = at;
  SensorReading cpuTemperature;
  cpuTemperature.group = "CPU";
  cpuTemperature.unit = "°C";
  cpuTemperature.value = 61.4;
  SensorReading fan;
  fan.group = "Fans";
  fan.unit = "rpm";
  fan.value = 2150;
  snapshot.sensors = {cpuTemperature, fan};
  snapshot.sensorsSampledAt = at;
  GPUInfo gpu;
  gpu.model = "Intel UHD Graphics 620";
  gpu.utilization = 0.18;
  snapshot.gpus = {gpu};
  snapshot.gpusSampledAt = at;
  snapshot.dashGPUSeries = {0.1, 0.3, 0.2, 0.25, 0.18};
  BatteryInfo battery;
  battery.sampledAt = at;
  battery.isPresent = true;
  battery.charge = 0.874;
  battery.isOnACPower = false;
  battery.timeToEmptyMinutes = 125;
  snapshot.battery = battery;
  snapshot.host.chip = "Core i7-8650U";
  snapshot.host.memoryLabel = "16 GB";
  snapshot.host.macos = "Debian 12";
  snapshot.host.uptimeLabel = "5h 12m";
  return snapshot;
}

}  // namespace corvane::testing
