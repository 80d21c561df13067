// What the processor, memory and GPU tabs show, computed from one snapshot as of a given time:
// ring figures, label/value lines, trend series and process rows. A reading that is missing or
// stale shows as missing everywhere at once ("—", an empty ring); trends and process lists are
// shown whatever their age. Percentages are written without a locale.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Views/Monitor/MonitorDashboardTexts.hpp"
#include "Views/Monitor/Tint/MonitorTint.hpp"

namespace corvane {
namespace MonitorPaneTexts {

using MonitorDashboardTexts::ProcessRow;
using MonitorDashboardTexts::Row;

// The panes' process lists show at most this many rows.
inline constexpr std::size_t processLimit = 10;

struct CoreCell {
  // "C0", "C1", … as the interface language writes them.
  std::string label;
  std::string value;
  double fraction = 0;
  bool operator==(const CoreCell&) const = default;
};

struct CPUPane {
  // The ring's fill: the fresh total usage, else 0.
  double ringFraction = 0;
  std::string usage;
  // System, user and idle.
  std::vector<Row> split;
  // Only with 2 or more values; shown whether or not the reading is fresh.
  std::vector<double> trend;
  // Empty without a fresh reading.
  std::vector<CoreCell> cores;
  std::vector<ProcessRow> processes;
};

[[nodiscard]] CPUPane cpuPane(const MonitorSnapshot& snapshot, Clock::WallTime now);
// Columns of the per-core grid for the grid's width: 4 from 224 points on, else 2.
[[nodiscard]] int coreGridColumns(double width);

struct RAMPane {
  // (total − free) ÷ total of a fresh reading, else 0.
  double ringFraction = 0;
  std::string usedPercent;
  // The pressure badge: the level's text and colour; unknown without a fresh reading.
  std::string pressure;
  MonitorTint pressureTint = MonitorTint::Secondary;
  // Used, total, app, wired, compressed and swap.
  std::vector<Row> breakdown;
  // The series with 2 or more values, else empty (the chart draws its grid alone).
  std::vector<double> trend;
  std::vector<ProcessRow> processes;
};

[[nodiscard]] RAMPane ramPane(const MonitorSnapshot& snapshot, Clock::WallTime now);
[[nodiscard]] MonitorTint pressureTint(MemoryPressure pressure);

struct GPUCard {
  std::string id;
  std::string model;
  // Vendor and utilization.
  std::vector<Row> rows;
  bool operator==(const GPUCard&) const = default;
};

struct GPUPane {
  // No GPU listed at all: the notice card alone.
  bool empty = true;
  // The first GPU's model, also when the list is stale.
  std::string title;
  double ringFraction = 0;
  std::string utilization;
  // Vendor, utilization and, when known, cores.
  std::vector<Row> details;
  std::vector<double> trend;
  // Every GPU after the first, as listed, whatever the list's age.
  std::vector<GPUCard> others;
};

[[nodiscard]] GPUPane gpuPane(const MonitorSnapshot& snapshot, Clock::WallTime now);

}  // namespace MonitorPaneTexts
}  // namespace corvane
