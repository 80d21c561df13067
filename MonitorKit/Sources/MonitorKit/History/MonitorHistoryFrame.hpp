// One frame of the monitor history: a reduced copy of the monitor snapshot taken at one recorder
// tick, or a gap frame that marks a stretch without data. Frames go into the archive's recent
// ring and minute samples, into events and into action records.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Disks/DiskActivity.hpp>
#include <MonitorKit/Hardware/GPUInfo.hpp>
#include <MonitorKit/Hardware/SensorReading.hpp>
#include <MonitorKit/Memory/RAMUsage.hpp>
#include <MonitorKit/Processes/TopProcess.hpp>
#include <MonitorKit/Sampling/IORate.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

struct MonitorSnapshot;

struct MonitorHistoryFrame {
  // The keys of `sampledAt`.
  static constexpr std::string_view cpuKey = "cpu";
  static constexpr std::string_view ramKey = "ram";
  static constexpr std::string_view diskKey = "disk";
  static constexpr std::string_view topCPUKey = "topCPU";
  static constexpr std::string_view topRAMKey = "topRAM";
  static constexpr std::string_view sensorsKey = "sensors";
  static constexpr std::string_view gpuKey = "gpu";
  // How old a disk activity reading may be to go into a frame, whatever its own freshness.
  static constexpr std::chrono::seconds diskWindow{15};

  // The tick time the frame was taken for (the recorder's clock, not a sampling time); the
  // frame's identity in lists.
  Clock::WallTime time;
  // Total processor usage, 0 to 1.
  std::optional<double> cpu;
  std::optional<MemoryPressure> memoryPressure;
  // Swap in use, bytes.
  std::optional<double> swapUsed;
  // Swap-in as read, swap-out as write.
  std::optional<IORate> swapRate;
  // Total disk read and write rate.
  std::optional<IORate> disk;
  std::vector<TopProcess> topCPU;
  std::vector<TopProcess> topRAM;
  std::vector<ProcessDiskActivity> diskProcesses;
  std::vector<SensorReading> sensors;
  std::vector<GPUInfo> gpu;
  // The sampling time of each part the frame holds, under "cpu", "ram", "disk", "topCPU",
  // "topRAM", "sensors" and "gpu".
  std::map<std::string, Clock::WallTime, std::less<>> sampledAt;
  // A stretch without data; such a frame holds no readings.
  bool gap = false;

  // A frame without readings.
  MonitorHistoryFrame() = default;
  // The frame of the tick at `time`. A gap frame holds nothing else. Otherwise each part of
  // `snapshot` goes in only when fresh at `time` (the snapshot's predicates; disk activity when
  // sampled 0 to 15 seconds before `time`), together with its sampling time in `sampledAt`; a
  // top, sensor or GPU list that is fresh but empty leaves its key out. Swap in use needs swap
  // figures to be available.
  MonitorHistoryFrame(const MonitorSnapshot& snapshot, Clock::WallTime time, bool gap);

  [[nodiscard]] Clock::WallTime id() const { return time; }

  // Field-wise; a NaN makes a frame unequal to itself.
  bool operator==(const MonitorHistoryFrame&) const = default;
};

}  // namespace corvane
