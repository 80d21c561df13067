/*
 * Assembles the display labels that describe the host. Reading gathers the machine identity,
 * uptime, processor topology and installed memory, and combines them with the disks and GPUs the
 * caller passes in. The label functions depend only on their arguments, so each formatting rule
 * can be exercised without a machine behind it. Most missing facts end as a dash, while an
 * unreadable uptime counts as zero.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <MonitorKit/Hardware/HostSummary.hpp>
#include <MonitorKit/Memory/InstalledMemory.hpp>
#include <MonitorKit/Processor/CpuTopology.hpp>
#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/KernelText.hpp>
#include <PlatformKit/OperatingSystemRelease.hpp>

namespace corvane {
namespace {

constexpr const char* unknownText = "\u2014";
constexpr double bytesPerGibibyte = 1024.0 * 1024.0 * 1024.0;

std::string systemLabel(const SystemRoots& roots) {
  if (std::optional<std::string> name = OperatingSystemRelease::read(roots.etc).fullName()) {
    return *name;
  }
  if (const auto kernel = KernelFiles::trimmedText(roots.procPath("sys/kernel/osrelease"))) {
    return "Linux " + *kernel;
  }
  return unknownText;
}

// 0 stands for unknown in the memory label.
std::int64_t installedMemoryBytes(const SystemRoots& roots) {
  constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The limit is applied while the value is still unsigned; casting first could make a huge size
  // negative, which the memory label would show as unknown.
  return static_cast<std::int64_t>(std::min(InstalledMemory::bytes(roots).value_or(0), largest));
}

double secondsSinceBoot(const SystemRoots& roots) {
  const auto text = KernelFiles::trimmedText(roots.procPath("uptime"));
  if (!text) {
    return 0;
  }
  const auto fields = KernelText::fields(*text);
  const auto seconds = fields.empty() ? std::nullopt : KernelText::decimalNumber(fields[0]);
  // Missing, malformed and negative figures all become 0, so callers need no separate failure
  // case.
  return seconds && *seconds > 0 ? *seconds : 0;
}

}  // namespace

HostSummary HostSummary::empty() {
  // These values are positional and must follow the field order of the struct: eight labels, then
  // the uptime in seconds and the model identifier.
  return HostSummary{unknownText, unknownText, unknownText, unknownText, unknownText,
                     unknownText, unknownText, unknownText, 0,           ""};
}

namespace HostSummaryLabels {

std::string cpuCores(std::int64_t physical, std::int64_t logical, std::int64_t performance,
                     std::int64_t efficiency) {
  if (performance > 0 || efficiency > 0) {
    // The read below passes logical counts for both kinds, which can exceed the physical count.
    // With 14 physical cores, 12 performance and 8 efficiency threads the label is "20 (12P +
    // 8E)"; taking the larger number keeps the total from falling below its parts.
    return std::to_string(std::max(physical, performance + efficiency)) + " (" +
           std::to_string(performance) + "P + " + std::to_string(efficiency) + "E)";
  }
  // Logical comes first: 8 cores with 16 threads give "16/8". Equal counts, or only one known,
  // give a single number, and two unknown counts give "1".
  if (physical > 0 && logical > 0 && physical != logical) {
    return std::to_string(logical) + "/" + std::to_string(physical);
  }
  const std::int64_t count = std::max(physical, logical);
  return std::to_string(count < 2 ? 1 : count);
}

std::string memory(std::int64_t bytes) {
  if (bytes <= 0) {
    return unknownText;
  }
  const double gibibytes = static_cast<double>(bytes) / bytesPerGibibyte;
  // From one gibibyte up the size is rounded to a whole number, so 15.6 GiB usable shows as "16
  // GB"; smaller sizes go to the byte formatter.
  if (gibibytes >= 1) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f GB", gibibytes);
    return text;
  }
  return ByteCountFormatter::string(bytes, ByteCountFormatter::CountStyle::memory);
}

std::string storage(const std::vector<DiskVolume>& disks) {
  // Without a primary volume the first physical one stands in, so the label describes one volume
  // and is not a sum.
  std::optional<DiskVolume> volume = DiskVolumes::primary(disks);
  if (!volume) {
    const std::vector<DiskVolume> physical = DiskVolumes::physical(disks);
    if (physical.empty()) {
      return unknownText;
    }
    volume = physical.front();
  }
  constexpr auto largest = std::numeric_limits<std::int64_t>::max();
  const double total = volume->total;
  std::int64_t bytes = 0;
  // As a double the int64 maximum rounds up to 2^63, so each total that passes below this test
  // fits the cast. Zero, negative and NaN totals leave the count at 0.
  if (total >= static_cast<double>(largest)) {
    bytes = largest;
  } else if (total > 0) {
    bytes = static_cast<std::int64_t>(total);
  }
  return ByteCountFormatter::string(bytes, ByteCountFormatter::CountStyle::file);
}

std::string gpuCores(const std::vector<GPUInfo>& gpus) {
  if (gpus.empty()) {
    return unknownText;
  }
  const GPUInfo& first = gpus.front();
  // Without a positive core count the label falls back to the first GPU's model name. Other GPUs
  // in the list are not looked at.
  if (first.cores && *first.cores > 0) {
    return std::to_string(*first.cores);
  }
  return first.model.empty() ? unknownText : first.model;
}

std::string uptime(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::max(0.0, std::trunc(seconds)));
  // Minutes give way to days after 24 hours: 86399 seconds show as "23h 59m" and 93784 as "1d 2h".
  if (whole < 86'400) {
    return std::to_string(whole / 3600) + "h " + std::to_string((whole % 3600) / 60) + "m";
  }
  return std::to_string(whole / 3600 / 24) + "d " + std::to_string((whole / 3600) % 24) + "h";
}

}  // namespace HostSummaryLabels

HostSummary HostSummary::read(const std::vector<DiskVolume>& disks,
                              const std::vector<GPUInfo>& gpus, MacHardwareIdentity& identity,
                              const SystemRoots& roots) {
  const MacHardwareIdentity::Result machine = identity.resolve();
  // Read once so that the uptime label and the raw seconds describe the same moment.
  const double seconds = secondsSinceBoot(roots);
  const CpuTopology topology = CpuTopology::read(roots);
  return HostSummary{
      .modelName = machine.displayModel,
      .chip = machine.displayChip.empty() ? unknownText : machine.displayChip,
      .cpuCoreLabel =
          HostSummaryLabels::cpuCores(topology.physicalCount(), topology.logicalCount(),
                                      topology.performanceLogical, topology.efficiencyLogical),
      .gpuCoreLabel = HostSummaryLabels::gpuCores(gpus),
      .memoryLabel = HostSummaryLabels::memory(installedMemoryBytes(roots)),
      .storageLabel = HostSummaryLabels::storage(disks),
      .macos = systemLabel(roots),
      .uptimeLabel = HostSummaryLabels::uptime(seconds),
      .uptimeSeconds = seconds,
      .modelIdentifier = machine.modelID,
  };
}

}  // namespace corvane
