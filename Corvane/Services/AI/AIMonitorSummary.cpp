/*
 * Renders a monitoring snapshot as lines of text, taking in CPU, memory, disk and process figures
 * only while their readings are fresh. Freshness is judged against one time passed in; the
 * overload without a time supplies the system clock's. When the core metrics or the system disk
 * are not fresh, a line says that the evidence is insufficient, so that absent figures do not pass
 * for a healthy system.
 */
#include <algorithm>
#include <vector>

#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/SaturatingConversion.hpp>

#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/FormatText.hpp"
#include "Services/AI/AIClient.hpp"

namespace corvane::AIClient {
namespace {

using ByteCountFormatter::CountStyle;

std::string bytes(double count, CountStyle style) {
  return ByteCountFormatter::string(saturatingInt64(count), style);
}

// A zero or negative total yields 0 instead of a division by zero.
double percentOf(double part, double total) {
  return total > 0 ? part / total * 100 : 0;
}

}  // namespace

std::string monitorSnapshotTextSync(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  std::vector<std::string> lines;
  const bool cpuFresh = snapshot.cpuIsFresh(now);
  if (cpuFresh && snapshot.cpu) {
    lines.push_back(FormatText::fill("CPU 占用约 %.0f%%", {snapshot.cpu->totalUsage * 100}));
  }
  if (snapshot.ramIsFresh(now) && snapshot.ram) {
    const RAMUsage& ram = *snapshot.ram;
    // The percentage counts what is not free: a total of 16 with 4 free gives 75. The sizes in
    // brackets are ram.used and the total.
    lines.push_back(FormatText::fill(
        "内存约 %.0f%%（%@ / %@）",
        {percentOf(ram.total - ram.free, ram.total), bytes(ram.used, CountStyle::memory),
         bytes(ram.total, CountStyle::memory)}));
    lines.push_back("内存压力：" + std::string(rawValue(ram.pressure.value)));
    lines.push_back(ram.swap.isAvailable ? "Swap：" + bytes(ram.swap.used, CountStyle::memory)
                                         : "Swap：读取不可用，不能视为零");
  }
  const bool systemDiskFresh = snapshot.systemDiskIsFresh(now);
  if (!snapshot.hasFreshCoreMetrics(now) || !systemDiskFresh) {
    lines.emplace_back(
        "监控证据不足：CPU/内存/系统磁盘数据缺失、过期或读取失败，不能据此判断系统正常。");
  }
  if (systemDiskFresh) {
    // At most eight volumes are listed, which bounds the length of the text.
    const std::size_t shown = std::min<std::size_t>(snapshot.disks.size(), 8);
    for (std::size_t index = 0; index < shown; ++index) {
      const DiskVolume& volume = snapshot.disks[index];
      // Free space above the total is clamped to 0% used; a total of 500 with 125 free gives 75%.
      lines.push_back(
          FormatText::fill("磁盘 · %@（%@）约 %.0f%%，剩余 %@",
                           {volume.name, localizedTitle(volume.kind),
                            percentOf(std::max(volume.total - volume.free, 0.0), volume.total),
                            bytes(volume.free, CountStyle::file)}));
    }
  }
  // The process list depends on the CPU reading's freshness and stops after five entries.
  if (cpuFresh && !snapshot.topCPU.empty()) {
    std::string top = "Top CPU：";
    const std::size_t shown = std::min<std::size_t>(snapshot.topCPU.size(), 5);
    for (std::size_t index = 0; index < shown; ++index) {
      const TopProcess& process = snapshot.topCPU[index];
      top += (index == 0 ? "" : "；") + process.name + " " +
             FormatText::fill("%.0f", {process.usage}) + "%";
    }
    lines.push_back(std::move(top));
  }
  std::string text;
  for (const std::string& line : lines) {
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

std::string monitorSnapshotTextSync(const MonitorSnapshot& snapshot) {
  return monitorSnapshotTextSync(snapshot, SystemClock().now());
}

}  // namespace corvane::AIClient
