/*
 * Derives from one demand record which samplers run, how often each reads, and which mode is
 * displayed. The three answers are computed independently without stored state, so a caller should
 * pass the same record to each to get a consistent picture. The interval function does not check
 * whether a sampler is active; that is for the set of active samplers to say.
 */
#include <algorithm>

#include <MonitorKit/Sampling/MonitorDemandPolicy.hpp>

namespace corvane::MonitorDemandPolicy {
namespace {

using ID = MonitorSamplerID;

// The page flag counts only together with a visible main window, whereas the menu bar panel is
// enough by itself.
bool monitorViewShown(const MonitorDemandState& demand) {
  return (demand.mainWindowVisible && demand.monitorPageVisible) || demand.menuBarPanelVisible;
}

int historyInterval(ID sampler, const MonitorDemandState& demand, int refreshInterval, bool shown) {
  const int base = std::max(refreshInterval, 1);
  const int pace = demand.historyBoosted ? 2 : 5;
  switch (sampler) {
    case ID::cpuLoad:
    case ID::ram:
      // A shown view can only shorten the history's pace: unboosted, a refresh interval of 1 gives
      // 1 s, while 10 still gives 5 s.
      return shown ? std::min(base, pace) : pace;
    case ID::topCPU:
      // The boost wins over a shown view here. Without it, a shown view keeps the interval between
      // 4 and 10: refresh 1 gives 4, 7 gives 7 and 30 gives 10.
      if (demand.historyBoosted) {
        return 4;
      }
      return shown ? std::min(std::max(4, refreshInterval), 10) : 10;
    case ID::topRAM:
      return 10;
    case ID::diskActivity:
      return pace;
    case ID::gpus:
      return shown ? std::min(std::max(3, refreshInterval), 5) : 5;
    // Only sensors of the history set gets here; a sampler added to that set without its own case
    // would also read every 5 s.
    default:  // sensors
      return 5;
  }
}

// The refresh interval applies above a minimum for each sampler: for gpus, refresh 1 gives 3 s and
// 10 gives 10 s. A refresh interval of 0 or less still yields at least 1 s.
int viewInterval(ID sampler, int refreshInterval, bool focused) {
  if (!focused) {
    return 5;
  }
  const int base = std::max(refreshInterval, 1);
  switch (sampler) {
    case ID::cpuLoad:
    case ID::ram:
    case ID::network:
      return base;
    case ID::cpuAverage:
      return std::max(2, refreshInterval);
    case ID::topCPU:
      return std::max(4, refreshInterval);
    case ID::topRAM:
      return std::max(10, refreshInterval);
    case ID::gpus:
      return std::max(3, refreshInterval);
    case ID::disks:
    case ID::diskActivity:
    case ID::sensors:
      return std::max(5, refreshInterval);
    case ID::battery:
      return std::max(15, refreshInterval);
  }
  return 5;
}

}  // namespace

MonitorSamplerSet activeSamplers(const MonitorDemandState& demand) {
  if (demand.sleeping) {
    return {};
  }
  if (monitorViewShown(demand)) {
    const auto all = allCases<ID>();
    return MonitorSamplerSet(all.begin(), all.end());
  }
  MonitorSamplerSet active;
  if (demand.mainWindowVisible) {
    active.insert({ID::cpuLoad, ID::ram, ID::disks, ID::network});
  }
  if (demand.menuBarCPU) {
    active.insert(ID::cpuLoad);
  }
  if (demand.menuBarRAM) {
    active.insert(ID::ram);
  }
  if (demand.diagnosticDemandCount > 0) {
    active.insert({ID::cpuLoad, ID::ram, ID::topCPU, ID::disks, ID::network});
  }
  if (demand.historyEnabled) {
    active.insert(historySet.begin(), historySet.end());
  }
  return active;
}

int samplingInterval(MonitorSamplerID sampler, const MonitorDemandState& demand,
                     int refreshInterval) {
  const bool shown = monitorViewShown(demand);
  // Recording is tested first, so an open diagnostic token does not speed up a history sampler.
  if (demand.historyEnabled && historySet.contains(sampler)) {
    return historyInterval(sampler, demand, refreshInterval, shown);
  }
  return viewInterval(sampler, refreshInterval, shown || demand.diagnosticDemandCount > 0);
}

// The order of the tests is the priority. A visible main window on another page reads as recording
// while history is on, and as workbench only when it is off.
MonitorSamplingMode samplingMode(const MonitorDemandState& demand) {
  using Kind = MonitorSamplingMode::Kind;
  if (demand.sleeping) {
    return MonitorSamplingMode::of(Kind::stopped);
  }
  if (demand.mainWindowVisible && demand.monitorPageVisible) {
    return MonitorSamplingMode::of(Kind::foreground);
  }
  if (demand.menuBarPanelVisible) {
    return MonitorSamplingMode::of(Kind::menuBarPanel);
  }
  if (demand.diagnosticDemandCount > 0) {
    return MonitorSamplingMode::of(Kind::diagnostic);
  }
  if (demand.historyEnabled) {
    return MonitorSamplingMode::of(Kind::recording);
  }
  if (demand.mainWindowVisible) {
    return MonitorSamplingMode::of(Kind::workbench);
  }
  if (demand.menuBarCPU || demand.menuBarRAM) {
    return MonitorSamplingMode::menuBar(demand.menuBarCPU, demand.menuBarRAM);
  }
  return MonitorSamplingMode::of(Kind::stopped);
}

}  // namespace corvane::MonitorDemandPolicy
