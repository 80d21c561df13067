/*
 * Readings pass through freshness gates that turn an aged processor, memory or system disk reading
 * into an absent one, and the text writers then turn absence into the missing sign. The tiles and
 * the composite share those gates and one memory fraction, so for the same snapshot and `now` they
 * agree. GPU utilization, the process list and the host summary have no age check here. The exit
 * summary cuts the address history to its window once, then takes the change count, the time and
 * the last change from that single list, whose front entry it treats as the latest.
 */
#include "Views/Monitor/MonitorDashboardTexts.hpp"

#include <algorithm>
#include <cmath>

#include <MonitorKit/Network/CountryFlag.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/Monitor/MonitorIPHistoryTexts.hpp"
#include "Views/Monitor/MonitorNetworkTexts.hpp"
#include "Views/Monitor/MonitorReadings.hpp"

namespace corvane::MonitorDashboardTexts {
namespace {

// Memory is measured in binary gigabytes, while the disk texts divide by 1e9, so the two must not
// share a divisor.
constexpr double gibibyte = 1024.0 * 1024.0 * 1024.0;
constexpr std::size_t dashboardProcessLimit = 8;
const std::string missing(Format::missingValue);

// An aged reading is dropped as a whole, so a tile's value and its bar go missing together.
std::optional<CPULoad> freshCPU(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  return snapshot.cpuIsFresh(now) ? snapshot.cpu : std::nullopt;
}

std::optional<RAMUsage> freshRAM(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  return snapshot.ramIsFresh(now) ? snapshot.ram : std::nullopt;
}

// Absent in two cases: the reading is too old, or the list holds no system volume.
std::optional<DiskVolume> systemDisk(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  return snapshot.systemDiskIsFresh(now) ? MonitorReadings::systemVolume(snapshot.disks)
                                         : std::nullopt;
}

// (total − free) ÷ total, not used ÷ total.
double memoryFraction(const RAMUsage& ram) {
  // The `total > 0` test also keeps a zero total from dividing. With 16 in total and 4 free the
  // result is 0.75, whatever `used` says.
  return ram.total > 0 ? (ram.total - ram.free) / ram.total : 0;
}

// Only the first GPU counts. An empty list and a GPU without a reading both come out as absent,
// which callers treat alike.
std::optional<double> firstGPUUtilization(const MonitorSnapshot& snapshot) {
  return snapshot.gpus.empty() ? std::nullopt : snapshot.gpus.front().utilization;
}

std::string ramValue(const std::optional<RAMUsage>& ram) {
  if (!ram) {
    return missing;
  }
  // With 9.5 GiB used of 16 the text is "9.5 / 16 GB". It is built from `used`, while the tile's
  // bar and footer use the fraction based on `free`, so the two need not match exactly. A total
  // under 1 GiB falls through to the percentage.
  if (ram->total / gibibyte >= 1) {
    return MonitorReadings::plain("%.1f", ram->used / gibibyte) + " / " +
           MonitorReadings::plain("%.0f GB", ram->total / gibibyte);
  }
  return MonitorReadings::percent(memoryFraction(*ram) * 100);
}

std::string diskValue(const std::optional<DiskVolume>& disk) {
  if (!disk) {
    return missing;
  }
  const double used = disk->total - disk->free;
  // The negated comparison catches a NaN as well as a negative difference; `used < 0` would let
  // the NaN through to the formatting below.
  if (!(used >= 0)) {
    return MonitorReadings::plain("%.0f GB", 0);
  }
  // Decimal units: 494e9 bytes give "494 GB" and 1.5e12 give "1.5 TB".
  const double gigabytes = used / 1e9;
  return gigabytes >= 1000 ? MonitorReadings::plain("%.1f TB", gigabytes / 1000)
                           : MonitorReadings::plain("%.0f GB", gigabytes);
}

std::string cpuFooter(const MonitorSnapshot& snapshot) {
  // Process usage is already in percent, unlike the 0 to 1 fractions of the processor and GPU
  // readings, so the threshold is one percent. Only the rows of `topCPU` are counted, not the
  // whole machine.
  const auto active = std::count_if(snapshot.topCPU.begin(), snapshot.topCPU.end(),
                                    [](const TopProcess& row) { return row.usage >= 1.0; });
  return L10n::format("monitor.kpi.active",
                      {snapshot.host.cpuCoreLabel, static_cast<std::int64_t>(active)});
}

std::string gpuFooter(const MonitorSnapshot& snapshot) {
  // A named GPU always yields its model, alone or inside a text for no reading or for idle. An
  // unnamed one falls through to the host's core label.
  if (!snapshot.gpus.empty() && !snapshot.gpus.front().model.empty()) {
    const GPUInfo& gpu = snapshot.gpus.front();
    if (!gpu.utilization) {
      return L10n::format("monitor.kpi.util_na", {gpu.model});
    }
    // Utilization is a fraction: 0.04 reads as idle, 0.05 shows the model alone.
    if (*gpu.utilization < 0.05) {
      return L10n::format("monitor.kpi.idle", {gpu.model});
    }
    return gpu.model;
  }
  // The host label may itself be the missing sign; a text of its own then takes its place.
  if (snapshot.host.gpuCoreLabel == Format::missingValue) {
    return L10n::string("monitor.kpi.gpu_enum");
  }
  return snapshot.host.gpuCoreLabel;
}

std::string diskFooter(const MonitorSnapshot& snapshot, const std::optional<DiskVolume>& disk) {
  if (!disk) {
    return missing;
  }
  const double gigabytes = disk->total / 1e9;
  const std::string capacity = gigabytes >= 1000
                                   ? L10n::format("monitor.kpi.total_tb", {gigabytes / 1000})
                                   : L10n::format("monitor.kpi.total_gb", {gigabytes});
  const std::string kind = localizedTitle(disk->kind);
  // The system disk is one of the counted volumes, so three disks are announced as two extra ones.
  if (snapshot.disks.size() < 2) {
    return kind + " · " + capacity;
  }
  return L10n::format("monitor.disk.extra_vols",
                      {kind, capacity, static_cast<std::int64_t>(snapshot.disks.size()) - 1});
}

// Prefers the first entry that has a previous address, since that is a real change. Without one it
// describes the first entry of any kind, such as a first sighting.
std::string lastChange(const std::vector<IPHistoryEntry>& windowed, int windowDays) {
  auto entry = std::find_if(windowed.begin(), windowed.end(),
                            [](const IPHistoryEntry& item) { return item.from.has_value(); });
  if (entry == windowed.end()) {
    entry = windowed.begin();
  }
  // True only for an empty list, where `begin()` equals `end()`; this must come before any use of
  // `entry`.
  if (entry == windowed.end()) {
    return windowDays < 1 ? missing : L10n::string("monitor.ip.no_change_window");
  }
  const std::optional<std::string> place =
      CountryFlag::placeLabel(entry->city, entry->country, entry->countryCode);
  // Without a new address there is no arrow line to build, so the note stands alone and the place
  // is left out.
  if (!entry->to) {
    return entry->note ? MonitorIPHistoryTexts::noteText(*entry->note) : missing;
  }
  // A change reads "old → new · place". An entry without an old address reads "new · note ·
  // place", each part only when present; the note is not shown for a change.
  std::string line = entry->from ? *entry->from + " → " + *entry->to : *entry->to;
  if (!entry->from && entry->note) {
    line += " · " + MonitorIPHistoryTexts::noteText(*entry->note);
  }
  if (place) {
    line += " · " + *place;
  }
  return line;
}

}  // namespace

std::vector<Tile> tiles(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  const std::optional<CPULoad> cpu = freshCPU(snapshot, now);
  const std::optional<RAMUsage> ram = freshRAM(snapshot, now);
  const std::optional<DiskVolume> disk = systemDisk(snapshot, now);
  const std::optional<double> gpu = firstGPUUtilization(snapshot);
  // Stays absent without a disk, which draws the dimmed bar; a known disk with a zero total gets a
  // real 0 instead.
  std::optional<double> diskFraction;
  if (disk) {
    // More free than total space is held at 0, in step with the "0 GB" that `diskValue` writes for
    // it.
    diskFraction = disk->total > 0 ? std::max(disk->total - disk->free, 0.0) / disk->total : 0;
  }
  return {
      {.tab = MonitorTab::cpu,
       .tint = MonitorTint::Chart1,
       .title = "CPU",
       .value = cpu ? MonitorReadings::percent(cpu->totalUsage * 100) : missing,
       .fraction = cpu ? std::optional<double>(cpu->totalUsage) : std::nullopt,
       .footer = cpuFooter(snapshot)},
      {.tab = MonitorTab::gpu,
       .tint = MonitorTint::Chart3,
       .title = "GPU",
       .value = gpu ? MonitorReadings::percent(*gpu * 100) : missing,
       .fraction = gpu,
       .footer = gpuFooter(snapshot)},
      {.tab = MonitorTab::ram,
       .tint = MonitorTint::Chart2,
       .title = L10n::string("diag.kpi.memory"),
       .value = ramValue(ram),
       .fraction = ram ? std::optional<double>(memoryFraction(*ram)) : std::nullopt,
       .footer =
           ram ? L10n::format("monitor.kpi.used_pct", {memoryFraction(*ram) * 100}) : missing},
      {.tab = MonitorTab::disk,
       .tint = MonitorTint::Chart3,
       .title = L10n::string("monitor.kpi.disk_used"),
       .value = diskValue(disk),
       .fraction = diskFraction,
       .footer = diskFooter(snapshot, disk)},
  };
}

// Processor and memory are both required: averaging only what is left would make the figure jump
// when one reading ages out.
std::optional<double> compositeUsage(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  const std::optional<CPULoad> cpu = freshCPU(snapshot, now);
  const std::optional<RAMUsage> ram = freshRAM(snapshot, now);
  if (!cpu || !ram) {
    return std::nullopt;
  }
  const double sum = cpu->totalUsage + memoryFraction(*ram);
  const std::optional<double> gpu = firstGPUUtilization(snapshot);
  // The divisor follows the number of readings: 0.5 and 0.7 give 0.6 without a GPU, and (0.5 + 0.7
  // + 0.3) ÷ 3 = 0.5 with one at 0.3.
  return std::min(gpu ? (sum + *gpu) / 3 : sum * 0.5, 1.0);
}

std::string compositeText(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  const std::optional<double> usage = compositeUsage(snapshot, now);
  return usage ? MonitorReadings::plain("%.0f", *usage * 100) : missing;
}

// Host facts are shown whatever the snapshot's age, so no `now` is needed.
std::vector<Row> hostRows(const MonitorSnapshot& snapshot) {
  const HostSummary& host = snapshot.host;
  return {{L10n::string("monitor.host.model"), host.modelName},
          {L10n::string("monitor.host.chip"), host.chip},
          {L10n::string("monitor.host.cpu_cores"), host.cpuCoreLabel},
          {L10n::string("monitor.host.gpu"), host.gpuCoreLabel},
          {L10n::string("monitor.host.memory"), host.memoryLabel},
          {L10n::string("monitor.host.storage"), host.storageLabel},
          {L10n::string("monitor.host.macos"), host.macos},
          {L10n::string("monitor.host.uptime"), Format::uptime(host.uptimeSeconds)}};
}

// Keeps the order of `topCPU` and sorts nothing; usage is in percent already and is not
// multiplied.
std::vector<ProcessRow> topProcesses(const MonitorSnapshot& snapshot) {
  return processRows(snapshot.topCPU, dashboardProcessLimit,
                     [](double usage) { return MonitorReadings::plain("%.1f%%", usage); });
}

std::vector<ProcessRow> processRows(const std::vector<TopProcess>& processes, std::size_t limit,
                                    const std::function<std::string(double)>& value) {
  std::vector<ProcessRow> rows;
  for (const TopProcess& row : processes) {
    // Tested before the row is added, so a limit of 0 gives an empty list.
    if (rows.size() == limit) {
      break;
    }
    rows.push_back({.pid = row.pid,
                    .name = row.name,
                    .detail = "PID " + std::to_string(row.pid),
                    .value = value(row.usage)});
  }
  return rows;
}

// All of these readings must be fresh at once, whereas the tiles drop theirs one by one.
bool statusIsFresh(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  return snapshot.hasFreshCoreMetrics(now) && snapshot.systemDiskIsFresh(now);
}

ExitSummary exitSummary(const MonitorSnapshot& snapshot, int windowDays, bool lookupOn,
                        Clock::WallTime now) {
  const NetworkOverview& network = snapshot.networkOverview;
  const bool unlimited = windowDays < 1;
  // Everything below about changes uses this one list, so the count, the time and the last change
  // cover the same days. A window below 1 takes the whole history.
  const std::vector<IPHistoryEntry> windowed =
      unlimited ? network.ipHistory : network.ipHistoryInLastDays(windowDays, now);
  ExitSummary summary;
  summary.caption = unlimited ? L10n::string("monitor.ip.all_self")
                              : L10n::format("monitor.ip.window_self", {windowDays});
  summary.windowTitle = unlimited ? L10n::string("monitor.ip.retained")
                                  : L10n::format("monitor.ip.window", {windowDays});
  // The order matters: the address is tested for presence before it is dereferenced. An empty
  // address counts as unknown.
  if (!lookupOn || !network.details.publicIP || network.details.publicIP->empty()) {
    summary.current = MonitorNetworkTexts::publicIPDetailLine(network.details, lookupOn);
  } else {
    // The age depends on `now`, so this line goes out of date without a new snapshot and has to be
    // computed again.
    const std::string age = Formatter::shared().stableDuration(network.publicIPConfirmedSince, now);
    const std::optional<std::string> place = CountryFlag::placeLabel(
        network.publicIPCity, network.publicIPCountry, network.publicIPCountryCode);
    summary.current =
        place ? L10n::format("monitor.ip.stable_line", {*network.details.publicIP, *place, age})
              : L10n::format("monitor.ip.stable_line_no_place", {*network.details.publicIP, age});
  }
  // An entry without a previous address, such as a first sighting, is no change. A list holding
  // only such entries therefore reports no jitter.
  const auto changes = static_cast<std::int64_t>(
      std::count_if(windowed.begin(), windowed.end(),
                    [](const IPHistoryEntry& entry) { return entry.from.has_value(); }));
  if (changes == 0) {
    summary.changes =
        L10n::string(unlimited ? "monitor.ip.no_jitter" : "monitor.ip.no_jitter_window");
  } else if (!windowed.empty()) {
    // A nonzero count implies at least one entry, so `front()` exists here.
    summary.changes =
        L10n::formatCounted("monitor.ip.jitter_n_last", changes,
                            {changes, Formatter::shared().dayTime(windowed.front().date, now)});
  } else {
    summary.changes = L10n::formatCounted("monitor.ip.jitter_n", changes, {changes});
  }
  summary.lastChange = lastChange(windowed, windowDays);
  return summary;
}

}  // namespace corvane::MonitorDashboardTexts
