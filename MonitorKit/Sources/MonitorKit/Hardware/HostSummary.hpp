// The fixed facts about the machine that the monitor shows beside its live readings, as ready-made
// labels: model and screen size, chip, core counts, memory, storage, system version and uptime.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Disks/DiskVolume.hpp>
#include <MonitorKit/Hardware/GPUInfo.hpp>
#include <MonitorKit/Hardware/MacHardwareIdentity.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

struct HostSummary {
  std::string modelName;     // the hardware identity's display model
  std::string chip;          // the hardware identity's chip, "—" without one
  std::string cpuCoreLabel;  // "10 (8P + 2E)", "16/8", "8"
  std::string gpuCoreLabel;  // the first GPU's cores or model, else "—"
  std::string memoryLabel;   // "16 GB"
  std::string storageLabel;  // the main volume's capacity
  std::string macos;         // os-release's full name ("Debian GNU/Linux 12 (bookworm)")
  std::string uptimeLabel;   // "5h 12m", "3d 4h"
  double uptimeSeconds = 0;  // never negative
  std::string modelIdentifier;

  // Every label "—", no uptime, no model identifier: what the monitor shows before reading.
  [[nodiscard]] static HostSummary empty();

  // Reads the system under `roots` afresh; never fails and never starts a child process (every
  // unreadable value becomes "—" or 0). Any thread; the hardware identity answers from its cache.
  [[nodiscard]] static HostSummary read(const std::vector<DiskVolume>& disks,
                                        const std::vector<GPUInfo>& gpus,
                                        MacHardwareIdentity& identity, const SystemRoots& roots);

  bool operator==(const HostSummary&) const = default;
};

// The label rules of the host summary, apart from the machine.
namespace HostSummaryLabels {

// "10 (8P + 2E)" with performance levels; "16/8" for threads over cores; else the larger count,
// at least 1.
[[nodiscard]] std::string cpuCores(std::int64_t physical, std::int64_t logical,
                                   std::int64_t performance, std::int64_t efficiency);
// Whole gibibytes as "16 GB"; below one, the byte-count text in memory style; "—" for none.
[[nodiscard]] std::string memory(std::int64_t bytes);
// The main volume's capacity (else the first physical volume's) in file style; "—" for none.
[[nodiscard]] std::string storage(const std::vector<DiskVolume>& disks);
// The first GPU's core count, else its model; "—" for none.
[[nodiscard]] std::string gpuCores(const std::vector<GPUInfo>& gpus);
// "5h 12m" below a day, "3d 4h" from a day on.
[[nodiscard]] std::string uptime(double seconds);

}  // namespace HostSummaryLabels
}  // namespace corvane
