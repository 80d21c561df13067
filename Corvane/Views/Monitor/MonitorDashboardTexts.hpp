// Every text and reading the monitor's dashboard shows, computed from one snapshot as of a given
// time: the four tiles, the composite value, the host rows, the public exit lines and the top
// processes. Percentages and readouts are written without a locale; keyed texts are formats of
// the interface language. Outside text (names, places, addresses) is passed through unchanged.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>

#include "Services/Navigation/AppRoute.hpp"
#include "Views/Monitor/Tint/MonitorTint.hpp"

namespace corvane::MonitorDashboardTexts {

struct Tile {
  // The monitor tab it opens: the processor, GPU, memory or disk tab.
  MonitorTab tab = MonitorTab::cpu;
  // The bar's and the hover outline's colour.
  MonitorTint tint = MonitorTint::Chart3;
  std::string title;
  std::string value;
  // The bar's fill; none draws the dimmed empty bar.
  std::optional<double> fraction;
  std::string footer;
  bool operator==(const Tile&) const = default;
};

struct Row {
  std::string label;
  std::string value;
  bool operator==(const Row&) const = default;
};

struct ProcessRow {
  std::int32_t pid = 0;
  std::string name;
  std::string detail;
  std::string value;
  bool operator==(const ProcessRow&) const = default;
};

// The processor, GPU, memory and disk tiles, in that order.
[[nodiscard]] std::vector<Tile> tiles(const MonitorSnapshot& snapshot, Clock::WallTime now);
// The composite usage (fresh processor and memory, the GPU when it has a reading), capped at 1.
[[nodiscard]] std::optional<double> compositeUsage(const MonitorSnapshot& snapshot,
                                                   Clock::WallTime now);
// "%.0f" of the composite times 100, or "—".
[[nodiscard]] std::string compositeText(const MonitorSnapshot& snapshot, Clock::WallTime now);
// The eight host rows.
[[nodiscard]] std::vector<Row> hostRows(const MonitorSnapshot& snapshot);
// At most the first 8 processes by processor use, as the list shows them.
[[nodiscard]] std::vector<ProcessRow> topProcesses(const MonitorSnapshot& snapshot);
// The first `limit` rows of a process list, each usage written by `value`.
[[nodiscard]] std::vector<ProcessRow> processRows(const std::vector<TopProcess>& processes,
                                                  std::size_t limit,
                                                  const std::function<std::string(double)>& value);
// Whether a status line may be shown as it is: core metrics and the system disk fresh at `now`.
[[nodiscard]] bool statusIsFresh(const MonitorSnapshot& snapshot, Clock::WallTime now);

// The public exit card for a history window of `windowDays` (below 1: no limit). Its current line
// says what the network pane's public address row says while no address is known or the lookup
// is off (`lookupOn` false: this build has no lookup service or the user turned it off).
struct ExitSummary {
  std::string caption;
  std::string current;
  std::string windowTitle;
  std::string changes;
  std::string lastChange;
  bool operator==(const ExitSummary&) const = default;
};
[[nodiscard]] ExitSummary exitSummary(const MonitorSnapshot& snapshot, int windowDays,
                                      bool lookupOn, Clock::WallTime now);

}  // namespace corvane::MonitorDashboardTexts
