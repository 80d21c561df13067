/*
 * Decides what the panel shows for the battery and the top processes from one snapshot and the
 * times passed in. Each reading is first checked for freshness, and a stale one is treated as
 * missing. Texts leave here as keys, while figures are already formatted.
 */
#include "Views/MenuBar/Panel/PanelRows.hpp"

#include <QString>
#include <algorithm>
#include <chrono>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/MenuBar/Panel/PanelGraphics.hpp"

namespace corvane::PanelRows {

std::string_view graceKey(Clock::WallTime now, Clock::WallTime openedAt) {
  const double elapsed = std::chrono::duration<double>(now - openedAt).count();
  return elapsed < measuringGrace ? textKey("menupanel.measuring")
                                  : textKey("menupanel.unavailable");
}

BatteryStatus batteryStatus(const std::optional<BatteryInfo>& battery) {
  if (!battery) {
    return {textKey("menupanel.unavailable"), std::nullopt};
  }
  // Charging is tested before mains power, since a charging machine usually reports both and would
  // otherwise read as merely plugged in.
  if (battery->isCharging.value_or(false)) {
    return {textKey("menupanel.charging"), std::nullopt};
  }
  if (battery->isOnACPower.value_or(false)) {
    if (battery->charge && *battery->charge >= 0.99) {
      return {textKey("menupanel.charged"), std::nullopt};
    }
    return {textKey("menupanel.ac_power"), std::nullopt};
  }
  // Less than one minute counts as no estimate and falls through to the rules below.
  if (battery->timeToEmptyMinutes && *battery->timeToEmptyMinutes >= 1) {
    const std::int64_t minutes = *battery->timeToEmptyMinutes;
    // 135 minutes become the pair 2 and 15.
    return {textKey("menupanel.remaining"), std::pair(minutes / 60, minutes % 60)};
  }
  // A true value has returned above, so what is left is either unknown or false. Only a reported
  // false may claim to be on battery.
  if (!battery->isOnACPower) {
    return {textKey("menupanel.unavailable"), std::nullopt};
  }
  return {textKey("menupanel.on_battery"), std::nullopt};
}

std::optional<BatteryRow> batteryRow(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  const bool fresh = snapshot.batteryIsFresh(now);
  // The dereference relies on a fresh battery reading implying that `battery` holds a value.
  if (fresh && !snapshot.battery->isPresent) {
    return std::nullopt;
  }
  const BatteryInfo* battery = fresh ? &*snapshot.battery : nullptr;
  BatteryRow row;
  row.status = batteryStatus(fresh ? snapshot.battery : std::nullopt);
  if (battery != nullptr && battery->charge) {
    row.charge = QString::asprintf("%.0f%%", *battery->charge * 100).toStdString();
    // Only the arc is clamped; the text above shows the charge as it was read.
    row.arc = PanelGraphics::clampedFraction(*battery->charge);
  }
  row.charging = battery != nullptr && battery->isCharging.value_or(false);
  return row;
}

ProcessList processes(const MonitorSnapshot& snapshot, Clock::WallTime now,
                      Clock::WallTime openedAt, ProcessMetric metric) {
  const bool cpu = metric == ProcessMetric::cpu;
  const bool fresh = cpu ? snapshot.topCPUIsFresh(now) : snapshot.topRAMIsFresh(now);
  ProcessList list;
  if (fresh) {
    const auto& all = cpu ? snapshot.topCPU : snapshot.topRAM;
    // Takes the front of the list without sorting, so the order is the snapshot's. The bound keeps
    // the end iterator valid for lists shorter than five.
    list.rows.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(all.size(), shownProcesses)));
  }
  if (list.rows.empty()) {
    // A fresh but empty list is a real answer. Only a stale one asks the grace whether to say
    // measuring or unavailable.
    list.messageKey = fresh ? textKey("menupanel.no_processes") : graceKey(now, openedAt);
  }
  return list;
}

std::string processValue(const TopProcess& process, ProcessMetric metric) {
  if (metric == ProcessMetric::cpu) {
    return QString::asprintf("%.1f%%", process.usage).toStdString();
  }
  return Format::memoryBytes(process.usage);
}

std::string processToolTip(const TopProcess& process) {
  return process.name + " · PID " + std::to_string(process.pid);
}

MonitorTab monitorTab(ProcessMetric metric) {
  return metric == ProcessMetric::cpu ? MonitorTab::cpu : MonitorTab::ram;
}

}  // namespace corvane::PanelRows
