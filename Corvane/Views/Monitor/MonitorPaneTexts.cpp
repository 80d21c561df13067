/*
 * Turns one snapshot into the ready-to-show contents of the CPU, RAM and GPU tabs. Each pane
 * function reduces the freshness test to one pointer, null when the reading is stale or absent,
 * and derives the ring, its text and the main lines from it, so that they cannot disagree. Trends,
 * process lists and the cards of further GPUs bypass that pointer and come straight from the
 * snapshot. The pointers refer into the caller's snapshot and are not kept in the result.
 */
#include "Views/Monitor/MonitorPaneTexts.hpp"

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/Monitor/MonitorReadings.hpp"

namespace corvane::MonitorPaneTexts {
namespace {

const std::string missing(Format::missingValue);

// Takes a fraction, not a percentage: 0.37 becomes 37 and then "37%"; no value gives the missing
// mark.
std::string percentOf(std::optional<double> fraction) {
  return fraction ? MonitorReadings::percent(*fraction * 100) : missing;
}

// A single point cannot form a line, so a series of 0 or 1 values comes back empty.
std::vector<double> atLeastTwo(const std::vector<double>& series) {
  return series.size() >= 2 ? series : std::vector<double>{};
}

std::string memory(std::optional<double> bytes) {
  return Format::memoryBytes(bytes);
}

}  // namespace

CPUPane cpuPane(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  // A pointer, not a copy of the optional, which GCC 12 wrongly takes for uninitialized.
  const CPULoad* cpu = snapshot.cpuIsFresh(now) && snapshot.cpu ? &*snapshot.cpu : nullptr;
  CPUPane pane;
  pane.ringFraction = cpu ? cpu->totalUsage : 0;
  pane.usage = percentOf(cpu ? std::optional(cpu->totalUsage) : std::nullopt);
  // Reads one load through a member pointer, so that the null test on cpu sits in one place for
  // the three lines.
  const auto part = [&](double CPULoad::*field) {
    return percentOf(cpu ? std::optional(cpu->*field) : std::nullopt);
  };
  pane.split = {{L10n::string("monitor.cpu.system"), part(&CPULoad::systemLoad)},
                {L10n::string("monitor.cpu.user"), part(&CPULoad::userLoad)},
                {L10n::string("monitor.cpu.idle"), part(&CPULoad::idleLoad)}};
  pane.trend = atLeastTwo(snapshot.dashCPUSeries);
  if (cpu) {
    for (std::size_t index = 0; index < cpu->usagePerCore.size(); ++index) {
      const double fraction = cpu->usagePerCore[index];
      pane.cores.push_back(
          {.label = L10n::format("monitor.cpu.core", {static_cast<std::int64_t>(index)}),
           .value = MonitorReadings::percent(fraction * 100),
           .fraction = fraction});
    }
  }
  // Process usage is formatted as it stands, without the multiplication by 100 used above, so
  // topCPU must already hold percentages: 12.34 shows as "12.3%".
  pane.processes = MonitorDashboardTexts::processRows(
      snapshot.topCPU, processLimit,
      [](double usage) { return MonitorReadings::plain("%.1f%%", usage); });
  return pane;
}

int coreGridColumns(double width) {
  return width >= 224 ? 4 : 2;
}

// The switch has no default, so compilers can warn when a level is added; unknown, or a value
// outside the enumerators, ends at Secondary.
MonitorTint pressureTint(MemoryPressure pressure) {
  switch (pressure) {
    case MemoryPressure::normal:
      return MonitorTint::Success;
    case MemoryPressure::warning:
      return MonitorTint::Warning;
    case MemoryPressure::critical:
      return MonitorTint::Danger;
    case MemoryPressure::unknown:
      break;
  }
  return MonitorTint::Secondary;
}

RAMPane ramPane(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  const RAMUsage* ram = snapshot.ramIsFresh(now) && snapshot.ram ? &*snapshot.ram : nullptr;
  RAMPane pane;
  pane.ringFraction = ram ? ram->usage() : 0;
  pane.usedPercent = percentOf(ram ? std::optional(ram->usage()) : std::nullopt);
  const MemoryPressure level = ram ? ram->pressure.value : MemoryPressure::unknown;
  // The keys are "memory.pressure." and the level's raw value.
  constexpr std::string_view pressureKeys[] = {
      textKey("memory.pressure.unknown"), textKey("memory.pressure.normal"),
      textKey("memory.pressure.warning"), textKey("memory.pressure.critical")};
  // The level's number is the index, so the table must follow the enumerators' order and cover
  // each of them; a fifth level without a key here would read past the end.
  pane.pressure = L10n::string(pressureKeys[static_cast<std::size_t>(level)]);
  pane.pressureTint = pressureTint(level);
  const auto bytes = [&](double RAMUsage::*field) {
    return memory(ram ? std::optional(ram->*field) : std::nullopt);
  };
  // Swap has its own availability flag, so a fresh reading can still show it as missing.
  pane.breakdown = {{L10n::string("monitor.ram.used"), bytes(&RAMUsage::used)},
                    {L10n::string("monitor.ram.total"), bytes(&RAMUsage::total)},
                    {L10n::string("workbench.memory_app"), bytes(&RAMUsage::app)},
                    {L10n::string("workbench.memory_wired"), bytes(&RAMUsage::wired)},
                    {L10n::string("workbench.memory_compressed"), bytes(&RAMUsage::compressed)},
                    {L10n::string("workbench.memory_swap"),
                     ram && ram->swap.isAvailable ? memory(ram->swap.used) : missing}};
  pane.trend = atLeastTwo(snapshot.dashRAMSeries);
  pane.processes = MonitorDashboardTexts::processRows(snapshot.topRAM, processLimit, memory);
  return pane;
}

GPUPane gpuPane(const MonitorSnapshot& snapshot, Clock::WallTime now) {
  GPUPane pane;
  // Set before the early return and without atLeastTwo, so this series is passed on even when it
  // is short or no GPU is listed.
  pane.trend = snapshot.dashGPUSeries;
  if (snapshot.gpus.empty()) {
    return pane;
  }
  pane.empty = false;
  const GPUInfo* primary = snapshot.gpusAreFresh(now) ? &snapshot.gpus.front() : nullptr;
  pane.title = snapshot.gpus.front().model;
  const std::optional<double> utilization = primary ? primary->utilization : std::nullopt;
  pane.ringFraction = utilization.value_or(0);
  pane.utilization = percentOf(utilization);
  pane.details = {
      {L10n::string("monitor.gpu.vendor"), primary ? primary->vendor.value_or(missing) : missing},
      {L10n::string("monitor.gpu.util"), pane.utilization}};
  // A count from the fresh reading wins; otherwise the host's label fills in, also when the
  // reading is stale. If that label is the missing mark, the line is left out.
  if (primary && primary->cores) {
    pane.details.push_back({L10n::string("monitor.gpu.cores"), std::to_string(*primary->cores)});
  } else if (snapshot.host.gpuCoreLabel != Format::missingValue) {
    pane.details.push_back({L10n::string("monitor.gpu.cores"), snapshot.host.gpuCoreLabel});
  }
  // Starts at 1 because the first GPU is the pane's own subject; a single GPU gives no cards.
  for (std::size_t index = 1; index < snapshot.gpus.size(); ++index) {
    const GPUInfo& gpu = snapshot.gpus[index];
    pane.others.push_back(
        {.id = gpu.id(),
         .model = gpu.model,
         .rows = {{L10n::string("monitor.gpu.vendor"), gpu.vendor.value_or(missing)},
                  {L10n::string("monitor.gpu.util"), percentOf(gpu.utilization)}}});
  }
  return pane;
}

}  // namespace corvane::MonitorPaneTexts
