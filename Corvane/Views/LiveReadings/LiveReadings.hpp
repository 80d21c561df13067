// The four readings of the live readings strip (processor load, memory in use, free space of the
// system disk, download rate) as texts for one instant of a monitor snapshot. A reading that is
// not fresh by the snapshot's own predicates at that instant shows the placeholder
// "workbench.metric_unavailable", never an old value. Numbers are written with a full stop
// whatever the process locale.
#pragma once

#include <array>
#include <chrono>
#include <string>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>

#include "Views/LiveReadings/LiveReading.hpp"

namespace corvane::LiveReadings {

// The strip drops its symbols and narrows its cells below this offered width.
inline constexpr double compactBelowWidth = 760;
// How often the strip is rebuilt while no snapshot arrives, so a stale reading turns into the
// placeholder.
inline constexpr std::chrono::milliseconds refreshInterval{2000};

[[nodiscard]] constexpr bool isCompact(double offeredWidth) {
  return offeredWidth < compactBelowWidth;
}

// "8.0 / 16 GB": used and total memory in units of 2^30 bytes; the placeholder without a memory
// reading.
[[nodiscard]] std::string memoryValue(const MonitorSnapshot& snapshot);
// The free bytes of the first volume of kind system or mounted at "/", wherever it stands in the
// list; the placeholder when there is none.
[[nodiscard]] std::string diskValue(const MonitorSnapshot& snapshot);

// Processor, memory, free disk and network, in that order, as of `at`, titled in the interface
// language.
[[nodiscard]] std::array<LiveReading, 4> content(const MonitorSnapshot& snapshot,
                                                 Clock::WallTime at);

}  // namespace corvane::LiveReadings
