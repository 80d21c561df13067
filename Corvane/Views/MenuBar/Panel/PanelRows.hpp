// The panel's battery row and top-process list as values: which texts (by key), figures and
// rows to show for one snapshot, one moment and the panel's opening time and chosen metric.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>

#include "Services/Navigation/AppRoute.hpp"

namespace corvane::PanelRows {

enum class ProcessMetric { memory, cpu };

inline constexpr std::size_t shownProcesses = 5;
// Seconds after opening during which a missing reading is still being measured.
inline constexpr double measuringGrace = 12.0;

// "menupanel.measuring" within the grace after `openedAt`, "menupanel.unavailable" after it.
[[nodiscard]] std::string_view graceKey(Clock::WallTime now, Clock::WallTime openedAt);

struct BatteryStatus {
  std::string_view key;
  // Hours and minutes for "menupanel.remaining".
  std::optional<std::pair<std::int64_t, std::int64_t>> remaining;
  bool operator==(const BatteryStatus&) const = default;
};

// The first rule that applies: no reading, charging, charged, on mains, time left, no power
// source reading, on battery.
[[nodiscard]] BatteryStatus batteryStatus(const std::optional<BatteryInfo>& battery);

struct BatteryRow {
  // "87%"; nothing without a charge.
  std::optional<std::string> charge;
  BatteryStatus status;
  // The ring's arc, 0...1; nothing without a charge.
  std::optional<double> arc;
  bool charging = false;
};

// Nothing when a fresh reading says the machine has no battery; else the row of the fresh
// reading, or of none.
[[nodiscard]] std::optional<BatteryRow> batteryRow(const MonitorSnapshot& snapshot,
                                                   Clock::WallTime now);

struct ProcessList {
  // At most 5, heaviest first.
  std::vector<TopProcess> rows;
  // Shown instead of rows when there are none.
  std::string_view messageKey;
};

[[nodiscard]] ProcessList processes(const MonitorSnapshot& snapshot, Clock::WallTime now,
                                    Clock::WallTime openedAt, ProcessMetric metric);

// "12.3%" for the processor list, the memory size for the memory list.
[[nodiscard]] std::string processValue(const TopProcess& process, ProcessMetric metric);
// "Safari · PID 812".
[[nodiscard]] std::string processToolTip(const TopProcess& process);
[[nodiscard]] MonitorTab monitorTab(ProcessMetric metric);

}  // namespace corvane::PanelRows
