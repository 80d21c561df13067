/*
 * Builds the panel's metric cards from one snapshot, with `cards` calling one builder per metric.
 * The builders share a pattern: a reading that is absent or not fresh at `now` gives a dash and a
 * fallback caption, while a fresh one fills the value, the caption and the data for the graphic.
 * The CPU and memory cards judge their top process apart from the reading, so they can name a
 * process even while the value is a dash. No state is kept between calls.
 */
#include "Views/MenuBar/Panel/PanelCards.hpp"

#include <QString>
#include <algorithm>
#include <cmath>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/MenuBar/Panel/PanelHeader.hpp"
#include "Views/MenuBar/Panel/PanelRows.hpp"

namespace corvane::PanelCards {
namespace {

const std::string dash = "—";

// Takes a share, not a percentage: 0.423 becomes "42%". `QString::asprintf` ignores the locale,
// which the C printf family would follow.
std::string percent(double fraction) {
  return QString::asprintf("%.0f%%", fraction * 100).toStdString();
}

// Fallback caption of the CPU, memory, disk and network cards. The text depends only on the two
// times, not on which card asks.
std::string grace(Clock::WallTime now, Clock::WallTime openedAt) {
  return L10n::string(PanelRows::graceKey(now, openedAt));
}

// There is no default case, so a compiler can warn when a new level is added. `unknown` and values
// outside the enum share the final return.
std::string_view pressureKey(MemoryPressure level) {
  switch (level) {
    case MemoryPressure::normal:
      return textKey("memory.pressure.normal");
    case MemoryPressure::warning:
      return textKey("memory.pressure.warning");
    case MemoryPressure::critical:
      return textKey("memory.pressure.critical");
    case MemoryPressure::unknown:
      break;
  }
  return textKey("memory.pressure.unknown");
}

}  // namespace

std::string capacity(double bytes) {
  // The unit is chosen before rounding: 1,500,000,000,000 bytes give 1500 and print as "1.5 TB",
  // while 500,000,000,000 give 500 and print as "500 GB".
  const double gigabytes = bytes / 1'000'000'000;
  if (gigabytes >= 1000) {
    return QString::asprintf("%.1f TB", gigabytes / 1000).toStdString();
  }
  return QString::asprintf("%.0f GB", gigabytes).toStdString();
}

std::string openDetail(const MetricCard& card) {
  return L10n::format("menupanel.open_detail", {card.title});
}

MetricCard cpuCard(const MonitorSnapshot& s, Clock::WallTime now, Clock::WallTime openedAt) {
  MetricCard card{.tab = MonitorTab::cpu, .title = "CPU", .symbol = "cpu", .tint = Tint::mint};
  card.graphic = Graphic::coreBars;
  // A null pointer stands for an absent or stale reading in the branches below. The dereference
  // relies on `cpuIsFresh` being true only when `s.cpu` holds a value.
  const CPULoad* reading = s.cpuIsFresh(now) ? &*s.cpu : nullptr;
  // The first entry is taken as the top process, so this depends on the order of the list.
  const TopProcess* top = s.topCPUIsFresh(now) && !s.topCPU.empty() ? &s.topCPU.front() : nullptr;
  card.badge = PanelHeader::temperature("CPU", s, now);
  if (!card.badge && s.averageLoad) {
    card.badge = QString::asprintf("1m %.1f", s.averageLoad->load1).toStdString();
  }
  card.value = reading ? percent(reading->totalUsage) : dash;
  if (reading) {
    card.series = reading->usagePerCore;
  }
  // The top process wins, then the fallback text, then the core count. Its usage is already a
  // percentage, unlike `totalUsage`, so 12.4 prints as "12%" without scaling.
  if (top != nullptr) {
    card.caption = top->name + " · " + QString::asprintf("%.0f%%", top->usage).toStdString();
  } else if (!reading) {
    card.caption = grace(now, openedAt);
  } else {
    card.caption =
        L10n::format("menupanel.cores", {static_cast<std::int64_t>(reading->usagePerCore.size())});
  }
  return card;
}

MetricCard memoryCard(const MonitorSnapshot& s, Clock::WallTime now, Clock::WallTime openedAt) {
  MetricCard card{
      .tab = MonitorTab::ram, .title = L10n::string("menupanel.memory"), .symbol = "memorychip"};
  const RAMUsage* reading = s.ramIsFresh(now) ? &*s.ram : nullptr;
  const TopProcess* top = s.topRAMIsFresh(now) && !s.topRAM.empty() ? &s.topRAM.front() : nullptr;
  // Without a fresh reading the level is `unknown`, which gives the mint tint and the unknown
  // pressure badge instead of keeping an old warning colour.
  const MemoryPressure level = reading ? reading->pressure.value : MemoryPressure::unknown;
  card.tint = level == MemoryPressure::critical  ? Tint::red
              : level == MemoryPressure::warning ? Tint::orange
                                                 : Tint::mint;
  card.badge = L10n::string(pressureKey(level));
  if (reading) {
    // A total of zero shows 0% instead of dividing by it. The share counts everything that is not
    // free, whereas the caption below prints `used`, so the two need not match.
    card.value =
        percent(reading->total == 0 ? 0 : (reading->total - reading->free) / reading->total);
    card.series = s.dashRAMSeries;
  } else {
    card.value = dash;
  }
  card.maximum = 1.0;
  // Same order of preference as on the CPU card, but here the top process's usage is an amount of
  // memory, not a percentage.
  if (top != nullptr) {
    card.caption = top->name + " · " + Format::memoryBytes(top->usage);
  } else if (!reading) {
    card.caption = grace(now, openedAt);
  } else {
    card.caption = Format::memoryBytes(reading->used) + " / " + Format::memoryBytes(reading->total);
  }
  return card;
}

MetricCard diskCard(const MonitorSnapshot& s, Clock::WallTime now, Clock::WallTime openedAt) {
  MetricCard card{.tab = MonitorTab::disk,
                  .title = L10n::string("menupanel.free_space"),
                  .symbol = "internaldrive",
                  .tint = Tint::blue};
  card.graphic = Graphic::fill;
  const DiskVolume* volume = nullptr;
  if (s.systemDiskIsFresh(now)) {
    // Either test is enough and the first match wins. The pointer kept from it points into
    // `s.disks`, so it is valid only as long as the snapshot.
    const auto found = std::find_if(s.disks.begin(), s.disks.end(), [](const DiskVolume& v) {
      return v.kind == DiskVolumeKind::system || v.path == "/";
    });
    volume = found == s.disks.end() ? nullptr : &*found;
  }
  // Covers both a stale disk reading and a list without a system volume. `fill` stays unset, which
  // differs from a disk that is 0% full.
  if (volume == nullptr) {
    card.value = dash;
    card.caption = grace(now, openedAt);
    return card;
  }
  // A total of 500 with 200 free gives 0.6, used both as the fill and as "60%" in the caption.
  // Free space above the total is clamped to 0, and a total of 0 also gives 0.
  const double used =
      volume->total > 0 ? std::max(volume->total - volume->free, 0.0) / volume->total : 0;
  card.badge = capacity(volume->total);
  card.value = Format::bytes(volume->free);
  card.fill = used;
  card.caption = L10n::format("menupanel.disk_used", {percent(used)});
  return card;
}

MetricCard networkCard(const MonitorSnapshot& s, Clock::WallTime now, Clock::WallTime openedAt) {
  MetricCard card{.tab = MonitorTab::network,
                  .title = L10n::string("menupanel.network"),
                  .symbol = "network",
                  .tint = Tint::cyan};
  // The check for a primary interface belongs to this test because the code below dereferences it.
  const bool fresh = s.networkIsFresh(now) && s.networkOverview.primary.has_value();
  if (!fresh) {
    card.value = dash;
    card.caption = grace(now, openedAt);
    return card;
  }
  const NetworkOverview& overview = s.networkOverview;
  const NetworkInterfaceUsage& primary = *overview.primary;
  card.badge = overview.details.ssid.value_or(overview.details.mediaLabel);
  card.value = "↓ " + Format::bytes(primary.bytesInPerSec) + "/s";
  // Only download samples are drawn, matching the value above; upload appears just in the caption.
  // No maximum is set, as traffic has no fixed upper bound.
  for (const NetworkTrafficSample& sample : overview.history) {
    card.series.push_back(sample.downBytesPerSec);
  }
  card.caption = "↑ " + Format::bytes(primary.bytesOutPerSec) + "/s · " + primary.displayName;
  return card;
}

MetricCard gpuCard(const MonitorSnapshot& s, Clock::WallTime now) {
  MetricCard card{
      .tab = MonitorTab::gpu, .title = "GPU", .symbol = "square.3.layers.3d", .tint = Tint::orange};
  // Set before the utilization is checked, so the temperature can still show beside a dash.
  card.badge = PanelHeader::temperature("GPU", s, now);
  card.maximum = 1.0;
  const GPUInfo* gpu = s.gpusAreFresh(now) ? &s.gpus.front() : nullptr;
  std::optional<double> utilization;
  // Values outside 0 to 1 count as no reading and are not clamped: 0.37 shows "37%", while 1.2 or
  // NaN shows the dash.
  if (gpu != nullptr && gpu->utilization && std::isfinite(*gpu->utilization) &&
      *gpu->utilization >= 0 && *gpu->utilization <= 1) {
    utilization = gpu->utilization;
  }
  if (!utilization) {
    card.value = dash;
    card.caption = L10n::string("menupanel.unavailable");
    return card;
  }
  card.value = percent(*utilization);
  card.series = s.dashGPUSeries;
  // `gpu` cannot be null here, since `utilization` is only set through it.
  card.caption = gpu->model;
  return card;
}

MetricCard fanCard(const MonitorSnapshot& s, Clock::WallTime now) {
  MetricCard card{.tab = MonitorTab::sensors,
                  .title = L10n::string("menupanel.fan"),
                  .symbol = "fan",
                  .tint = Tint::purple};
  card.graphic = Graphic::fanReading;
  // Left unset until a fan is found, so a stopped fan shows "0" and a machine without fan readings
  // shows the dash.
  std::optional<double> highest;
  std::int64_t fans = 0;
  if (s.sensorsAreFresh(now)) {
    for (const SensorReading& sensor : s.sensors) {
      // Fans are recognised by their unit alone, in upper or lower case.
      if (QString::fromStdString(sensor.unit).toLower() == QStringLiteral("rpm") &&
          std::isfinite(sensor.value)) {
        ++fans;
        // The first reading seeds the maximum: 1200 and then 1850 leave 1850 here and a count of
        // 2.
        highest = std::max(highest.value_or(sensor.value), sensor.value);
      }
    }
  }
  if (!highest) {
    card.value = dash;
    card.caption = L10n::string("menupanel.no_fan_reading");
    return card;
  }
  card.badge = L10n::string("menupanel.read_only");
  card.value = QString::asprintf("%.0f", *highest).toStdString();
  card.unit = "RPM";
  card.caption = L10n::format("menupanel.fans", {fans});
  return card;
}

std::vector<MetricCard> cards(const MonitorSnapshot& snapshot, Clock::WallTime now,
                              Clock::WallTime openedAt) {
  return {cpuCard(snapshot, now, openedAt),
          memoryCard(snapshot, now, openedAt),
          diskCard(snapshot, now, openedAt),
          networkCard(snapshot, now, openedAt),
          gpuCard(snapshot, now),
          fanCard(snapshot, now)};
}

}  // namespace corvane::PanelCards
